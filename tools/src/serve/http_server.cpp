// The only file that includes cpp-httplib.
#include "http_server.h"

#include <pthread.h>
#include <signal.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <thread>

#include <httplib.h>

namespace serve {
namespace {

// Set in the pre-routing handler and read by logLine; one per thread is enough because httplib
// takes a request from routing to logging on one worker.
thread_local std::chrono::steady_clock::time_point requestStart;

using Params = std::vector<std::pair<std::string, std::string>>;

// httplib keeps the parameters in a multimap, so a name given twice yields two entries here;
// parseCall relies on that to refuse repeats.
Params paramsOf(const httplib::Request& req) {
    return Params(req.params.begin(), req.params.end());
}

void json(httplib::Response& res, int status, const std::string& body) {
    res.status = status;
    res.set_content(body, "application/json; charset=utf-8");
}

// The code and message of an answer httplib gives by itself (a request it
// cannot read or will not take).
std::string errorFor(int status) {
    switch (status) {
        case 413:
            return errorBody("TooBig", "the request's body is too large");
        case 414:
            return errorBody("TooBig", "the URL is too long");
        case 404:
            return errorBody("InvalidUrl", "no such page");
        default:
            return errorBody("InvalidQuery", "the request could not be read");
    }
}

void logLine(const httplib::Request& req, const httplib::Response& res) {
    const double ms =
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - requestStart)
            .count();
    std::string target = req.path;
    if (target.size() > 300) target = target.substr(0, 300) + "...";
    std::fprintf(stderr, "%s %s %d %zu %.3fms\n", req.method.c_str(), target.c_str(), res.status,
                 res.body.size(), ms);
}

}  // namespace

// Blocks until the server ends, which is why the handlers may hold service, view and about by
// reference. Signals are blocked first, then the handlers are registered and the port is bound,
// and only then does the stopper thread start.
int runHttp(const HttpSettings& settings, OsrmService& service, const NetworkView& view,
            const std::string& about) {
    // The signals go to a thread of their own, which stops the server; every
    // other thread (the pool's included, started later) keeps them blocked.
    sigset_t stops;
    sigemptyset(&stops);
    sigaddset(&stops, SIGINT);
    sigaddset(&stops, SIGTERM);
    // Threads inherit the mask of their creator, so this has to precede the first one. A signal
    // left unblocked in some thread would end the process by its default action instead of
    // reaching sigwait.
    pthread_sigmask(SIG_BLOCK, &stops, nullptr);

    httplib::Server server;
    const int threads = settings.threads;
    server.new_task_queue = [threads] { return new httplib::ThreadPool(threads); };
    server.set_payload_max_length(settings.maxBody);
    server.set_read_timeout(settings.timeoutSeconds, 0);
    server.set_write_timeout(settings.timeoutSeconds, 0);
    // Answers go out at once: without it a small answer waits for the
    // client's delayed acknowledgement (about 40 ms per request).
    server.set_tcp_nodelay(true);
    server.set_keep_alive_max_count(100000);
    // An open connection occupies one of the pool's workers, so this also bounds how long an idle
    // client holds one.
    server.set_keep_alive_timeout(settings.timeoutSeconds);
    if (!settings.quiet) server.set_logger(logLine);

    const std::size_t maxUrl = settings.maxUrl;
    server.set_pre_routing_handler([maxUrl](const httplib::Request& req, httplib::Response& res) {
        // Taken before the length check so that a refused request is timed too.
        requestStart = std::chrono::steady_clock::now();
        if (req.target.size() <= maxUrl) return httplib::Server::HandlerResponse::Unhandled;
        json(res, 414,
             errorBody("TooBig", "the URL is longer than " + std::to_string(maxUrl) + " bytes"));
        return httplib::Server::HandlerResponse::Handled;
    });
    server.set_error_handler(
        httplib::Server::HandlerWithResponse([](const httplib::Request&, httplib::Response& res) {
            // httplib calls this for any status from 400 up, so an answer that already has a body,
            // such as the 414 above, must pass unchanged.
            if (!res.body.empty()) return httplib::Server::HandlerResponse::Unhandled;
            json(res, res.status, errorFor(res.status));
            return httplib::Server::HandlerResponse::Handled;
        }));
    server.set_exception_handler(
        [](const httplib::Request&, httplib::Response& res, std::exception_ptr) {
            json(res, 500, errorBody("InternalError", "the request failed inside the server"));
        });

    // A missing folder costs only the page; the services still start. httplib looks for a mounted
    // file before it tries the GET handlers.
    if (!settings.webDir.empty() && !server.set_mount_point("/", settings.webDir))
        std::fprintf(stderr, "viapath serve: no map page: %s is not a folder\n",
                     settings.webDir.c_str());
    const std::string& drawing = view.drawingJson();
    server.Get("/viapath/v1/network", [&drawing](const httplib::Request&, httplib::Response& res) {
        json(res, 200, drawing);
    });
    server.Get("/viapath/v1/about", [&about](const httplib::Request&, httplib::Response& res) {
        json(res, 200, about);
    });
    // Handlers are tried in the order they were registered, so this catch-all must stay after the
    // two fixed paths.
    server.Get(".*", [&service](const httplib::Request& req, httplib::Response& res) {
        const Reply r = service.answer(req.path, paramsOf(req));
        json(res, r.status, r.body);
    });
    const auto onlyGet = [](const httplib::Request&, httplib::Response& res) {
        json(res, 405, errorBody("InvalidUrl", "the services answer GET requests only"));
    };
    server.Post(".*", onlyGet);
    server.Put(".*", onlyGet);
    server.Delete(".*", onlyGet);
    server.Patch(".*", onlyGet);

    // bind_to_any_port returns the port it got, or a negative number on failure, so port 0 also
    // ends in a real number to print.
    const int port = settings.port == 0
                         ? server.bind_to_any_port(settings.host)
                         : (server.bind_to_port(settings.host, settings.port) ? settings.port : -1);
    if (port < 0) {
        std::fprintf(stderr, "viapath serve: cannot listen on %s port %d\n", settings.host.c_str(),
                     settings.port);
        return 1;
    }
    std::printf("listening on http://%s:%d/\n", settings.host.c_str(), port);
    // Standard output is buffered when it goes to a pipe, and listening blocks: a program waiting
    // for this line would not get it.
    std::fflush(stdout);

    std::atomic<bool> signalled{false};
    // Started only once the port is bound: the early return above would otherwise destroy a
    // joinable thread, which terminates the process.
    std::thread stopper([&server, &signalled, stops] {
        int signal = 0;
        sigwait(&stops, &signal);
        signalled = true;
        server.stop();
    });
    const bool ok = server.listen_after_bind();
    // The server ended by itself: wake the stopper, which finds it stopped.
    if (!signalled) pthread_kill(stopper.native_handle(), SIGTERM);
    stopper.join();
    std::fprintf(stderr, "viapath serve: stopped\n");
    return ok ? 0 : 1;
}

}  // namespace serve
