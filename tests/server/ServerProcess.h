/*
 * Runs the server binary with its stderr on a pipe and blocks in the constructor until the first
 * line or end of file, so a positive port() means the start line was read. Kill signals and reaps
 * the child; the destructor does it with SIGKILL if still needed.
 */
#pragma once
// quorvane-server as a child process of a test, on a free loopback port.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <string>
#include <vector>

namespace qv::test {

// quorvane-server as a child process; the port comes from its start line.
class ServerProcess {
public:
    explicit ServerProcess(std::vector<std::string> args) {
        int fds[2];
        if (::pipe(fds) != 0) return;
        pid_ = ::fork();
        if (pid_ == 0) {
            ::dup2(fds[1], 2);
            ::close(fds[0]);
            ::close(fds[1]);
            std::vector<char*> argv;
            static std::string binary = QV_SERVER_BINARY;
            argv.push_back(binary.data());
            for (auto& a : args) argv.push_back(a.data());
            argv.push_back(nullptr);
            ::execv(binary.c_str(), argv.data());
            ::_exit(127);
        }
        ::close(fds[1]);
        // The start line: "... listening on http://127.0.0.1:PORT, ..."
        std::string text;
        char c;
        while (text.find('\n') == std::string::npos && ::read(fds[0], &c, 1) == 1) text.push_back(c);
        ::close(fds[0]);
        const auto at = text.find("://");
        const auto comma = text.find(',', at);
        const auto colon = at == std::string::npos || comma == std::string::npos ? std::string::npos : text.rfind(':', comma);
        if (text.find("listening on") != std::string::npos && colon != std::string::npos && colon > at)
            port_ = std::atoi(text.c_str() + colon + 1);
        if (port_ <= 0) ADD_FAILURE() << "server did not start: " << text;
    }
    ~ServerProcess() { Kill(SIGKILL); }
    int port() const { return port_; }
    pid_t pid() const { return pid_; }
    void Kill(int sig) {
        // Makes a second call harmless: kill with pid -1 would signal every process it may.
        if (pid_ <= 0) return;
        ::kill(pid_, sig);
        // Blocks until the child exits, so sig must be one that ends it.
        int status = 0;
        ::waitpid(pid_, &status, 0);
        pid_ = -1;
    }

private:
    pid_t pid_ = -1;
    int port_ = 0;
};

}  // namespace qv::test
