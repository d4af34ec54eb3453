// Ctrl-C (and SIGTERM, SIGHUP) as a request to stop a long run (the table
// export, the matrix): caught from construction until destruction, so that a
// signal cannot kill the process in the middle of a row; the run asks
// requested() between rows.
#pragma once

namespace tool {

class InterruptCatch {
public:
    InterruptCatch();   // clears an earlier run's request
    ~InterruptCatch();  // the previous handler again
    InterruptCatch(const InterruptCatch&) = delete;
    InterruptCatch& operator=(const InterruptCatch&) = delete;

    // Whether Ctrl-C was pressed; still answers once the catch is gone, for
    // the message that says why the run stopped. Any thread may ask.
    static bool requested();

    static constexpr unsigned kSignals = 4;  // signals caught, at most

private:
    void (*previous_[kSignals])(int) = {};
};

}  // namespace tool
