// SPDX-License-Identifier: GPL-3.0-or-later
// The registered-idle benchmark's baseline: a plain program that, like a registration refresh,
// sleeps in poll() for an idle spell, sends one request datagram over loopback and waits for its
// answer, and nothing else. It prints its own thread's CPU per cycle (schedstat nanoseconds), so
// the refresh's cost can be read against what this machine charges for the wake-ups and the
// loopback round trip alone. With --resident-mb it first makes that much memory resident and
// keeps it, as a program of that size holds its own: on some virtual machines a wake-up costs
// more the more memory the process holds.
//   idle_peer --interval-ms N --cycles C [--request-bytes B] [--answer-bytes B] [--resident-mb M]
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

namespace {

struct Options {
    int intervalMs = 15000;
    int cycles = 8;
    int requestBytes = 760; // a REGISTER with its credentials
    int answerBytes = 520;  // its 200
    int residentMb = 0;
};

bool parse(int argc, char** argv, Options& options) {
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string name = argv[i];
        const int value = std::atoi(argv[i + 1]);
        if (value <= 0)
            return false;
        if (name == "--interval-ms")
            options.intervalMs = value;
        else if (name == "--cycles")
            options.cycles = value;
        else if (name == "--request-bytes")
            options.requestBytes = value;
        else if (name == "--answer-bytes")
            options.answerBytes = value;
        else if (name == "--resident-mb")
            options.residentMb = value;
        else
            return false;
    }
    return argc % 2 == 1;
}

long long threadCpuNs() {
    std::ifstream in("/proc/thread-self/schedstat");
    long long ns = -1;
    in >> ns;
    return ns;
}

int boundLoopbackSocket(sockaddr_in& address) {
    const int fd = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    address = {};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    if (fd < 0 || bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) != 0)
        return -1;
    return fd;
}

// Answers every datagram with `answerBytes` bytes until it receives an empty one.
void answerRequests(int fd, int answerBytes) {
    std::vector<char> buffer(65536), answer(size_t(answerBytes), 'a');
    for (;;) {
        sockaddr_in from{};
        socklen_t length = sizeof from;
        const ssize_t got = recvfrom(fd, buffer.data(), buffer.size(), 0,
                                     reinterpret_cast<sockaddr*>(&from), &length);
        if (got <= 0)
            return;
        sendto(fd, answer.data(), answer.size(), 0, reinterpret_cast<sockaddr*>(&from), length);
    }
}

} // namespace

int main(int argc, char** argv) {
    Options options;
    if (!parse(argc, argv, options)) {
        std::fprintf(stderr, "usage: idle_peer --interval-ms N --cycles C [--request-bytes B] "
                             "[--answer-bytes B] [--resident-mb M] (positive numbers)\n");
        return 2;
    }
    sockaddr_in server{}, client{};
    const int serverFd = boundLoopbackSocket(server);
    const int clientFd = boundLoopbackSocket(client);
    if (serverFd < 0 || clientFd < 0) {
        std::perror("idle_peer: loopback socket");
        return 1;
    }
    // Written once, so every page is resident, and read once at the end, so it is kept.
    std::vector<char> resident(size_t(options.residentMb) << 20);
    std::memset(resident.data(), 1, resident.size());
    std::thread answerer(answerRequests, serverFd, options.answerBytes);
    std::vector<char> request(size_t(options.requestBytes), 'r'), buffer(65536);
    const long long start = threadCpuNs();
    int answered = 0;
    for (int cycle = 0; cycle < options.cycles; ++cycle) {
        pollfd idle{clientFd, POLLIN, 0};
        poll(&idle, 1, options.intervalMs);
        sendto(clientFd, request.data(), request.size(), 0, reinterpret_cast<sockaddr*>(&server),
               sizeof server);
        pollfd reply{clientFd, POLLIN, 0};
        if (poll(&reply, 1, 5000) == 1 && recv(clientFd, buffer.data(), buffer.size(), 0) > 0)
            ++answered;
    }
    const long long spent = threadCpuNs() - start;
    sendto(clientFd, "", 0, 0, reinterpret_cast<sockaddr*>(&server), sizeof server);
    answerer.join();
    if (answered != options.cycles) {
        std::fprintf(stderr, "idle_peer: %d of %d requests answered\n", answered, options.cycles);
        return 1;
    }
    const volatile char* kept = resident.data();
    const int residentMb =
        resident.empty() || kept[resident.size() / 2] == 1 ? options.residentMb : -1;
    std::printf("plain request and answer after %.3g s idle, %d MB resident: %.3f ms CPU per "
                "cycle over %d cycles\n",
                options.intervalMs / 1000.0, residentMb, spent / 1e6 / options.cycles,
                options.cycles);
    return 0;
}
