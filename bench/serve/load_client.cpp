// The load test's client: CONNECTIONS threads, each with one keep-alive
// connection, send their share of the paths in PATHS once, in order, and time
// every request. Prints the count, the errors, the wall time and latency
// percentiles in microseconds, one "NAME VALUE" a line.
//   load_client HOST PORT PATHS CONNECTIONS
#include <httplib.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

int main(int argc, char** argv) {
    if (argc != 5) {
        std::fprintf(stderr, "usage: load_client HOST PORT PATHS CONNECTIONS\n");
        return 2;
    }
    const std::string host = argv[1];
    const int port = std::stoi(argv[2]);
    std::vector<std::string> paths;
    std::ifstream in(argv[3]);
    for (std::string line; std::getline(in, line);)
        if (!line.empty()) paths.push_back(line);
    const int connections = std::stoi(argv[4]);
    std::vector<std::vector<double>> latencies(connections);
    std::vector<long> errors(connections, 0);
    using clock = std::chrono::steady_clock;
    const auto start = clock::now();
    std::vector<std::thread> threads;
    for (int c = 0; c < connections; ++c) {
        threads.emplace_back([&, c] {
            httplib::Client client(host, port);
            client.set_keep_alive(true);
            client.set_tcp_nodelay(true);
            for (std::size_t i = c; i < paths.size(); i += connections) {
                const auto t0 = clock::now();
                const auto res = client.Get(paths[i].c_str());
                const auto t1 = clock::now();
                if (!res || res->status != 200) ++errors[c];
                latencies[c].push_back(std::chrono::duration<double, std::micro>(t1 - t0).count());
            }
        });
    }
    for (auto& t : threads) t.join();
    const double seconds = std::chrono::duration<double>(clock::now() - start).count();
    std::vector<double> all;
    long bad = 0;
    for (int c = 0; c < connections; ++c) {
        all.insert(all.end(), latencies[c].begin(), latencies[c].end());
        bad += errors[c];
    }
    std::sort(all.begin(), all.end());
    const auto pct = [&](double p) {
        return all.empty() ? 0.0 : all[std::min(all.size() - 1, std::size_t(p / 100 * all.size()))];
    };
    std::printf("REQUESTS %zu\nERRORS %ld\nSECONDS %.6f\n", all.size(), bad, seconds);
    std::printf("P50 %.1f\nP90 %.1f\nP99 %.1f\nP99.9 %.1f\nMAXLAT %.1f\n", pct(50), pct(90),
                pct(99), pct(99.9), all.empty() ? 0.0 : all.back());
    return bad == 0 ? 0 : 1;
}
