"""Runs pieces of work on threads of their own, all released at once."""
import threading

WAIT = 60  # seconds: only a hang takes this long


def run_threads(work):
    """Runs every work() on its own thread, all started together; re-raises
    the first exception on the calling thread."""
    start = threading.Barrier(len(work))
    errors = []

    def body(fn):
        start.wait()
        try:
            fn()
        except BaseException as e:  # reported on the main thread
            errors.append(e)

    threads = [threading.Thread(target=body, args=(fn,)) for fn in work]
    for t in threads:
        t.start()
    for t in threads:
        t.join(WAIT)
        assert not t.is_alive(), "a thread never ended"
    if errors:
        raise errors[0]
