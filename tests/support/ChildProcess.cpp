// SPDX-License-Identifier: GPL-3.0-or-later
#include "support/ChildProcess.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <sys/prctl.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

// Owns a descriptor opened by the parent for the child.
struct Descriptor {
    // -1 means none, and only a real descriptor is closed. This way each early return in start
    // closes what it had opened.
    int fd = -1;
    ~Descriptor() {
        if (fd >= 0)
            ::close(fd);
    }
};

// NUL-terminated copies and the pointer array execve takes, built before the fork.
class CStrings {
public:
    // All byte arrays are stored before any pointer is taken, so no pointer is taken while the
    // vector can still reallocate. The final null ends the array, as execve requires.
    explicit CStrings(const QStringList& texts) {
        for (const QString& text : texts)
            bytes_.push_back(QFile::encodeName(text));
        for (QByteArray& bytes : bytes_)
            pointers_.push_back(bytes.data());
        pointers_.push_back(nullptr);
    }
    char* const* data() { return pointers_.data(); }

private:
    std::vector<QByteArray> bytes_;
    std::vector<char*> pointers_;
};

// A name containing a slash is a path, made absolute against the current folder. A bare name is
// searched on PATH, and an empty string means it was not found.
QString resolve(const QString& program) {
    if (program.contains(u'/'))
        return QFileInfo(program).absoluteFilePath();
    return QStandardPaths::findExecutable(program);
}

// The child's side: async-signal-safe calls only, then exec. On failure the errno goes up the
// pipe (closed on exec, so the parent reads nothing when the exec worked).
[[noreturn]] void execChild(pid_t parent, bool dieWithParent, int input, int output, int report,
                            const char* workDir, const char* path, char* const* argv,
                            char* const* envp) {
    // Asks for SIGTERM when the parent dies, then checks that the parent is still the one that
    // forked. A parent gone before the request would never trigger the signal.
    if (dieWithParent) {
        prctl(PR_SET_PDEATHSIG, SIGTERM);
        if (getppid() != parent)
            _exit(1); // the parent went before the line above
    }
    struct sigaction defaults = {};
    defaults.sa_handler = SIG_DFL;
    sigaction(SIGPIPE, &defaults, nullptr); // an ignored SIGPIPE would outlive the exec
    // The child inherits the forking thread's signal mask; clearing it keeps those signals from
    // staying blocked in the new program.
    sigset_t none;
    sigemptyset(&none);
    sigprocmask(SIG_SETMASK, &none, nullptr);
    // Stdout and stderr share the one output descriptor, and an empty workDir skips chdir. The
    // originals close at exec through O_CLOEXEC, while the dup2 copies stay open.
    if (dup2(input, STDIN_FILENO) >= 0 && dup2(output, STDOUT_FILENO) >= 0 &&
        dup2(output, STDERR_FILENO) >= 0 && (!*workDir || chdir(workDir) == 0))
        execve(path, argv, envp);
    // Reached only when a step failed or execve returned. The child's errno goes to the parent,
    // and 127 is the exit code shells use for a command that could not run.
    const int error = errno;
    [[maybe_unused]] const ssize_t written = write(report, &error, sizeof error);
    _exit(127);
}

} // namespace

// Kills the child and waits without a limit, so no zombie is left, then releases the pidfd.
ChildProcess::~ChildProcess() {
    if (isRunning()) {
        signal(SIGKILL);
        waitForFinished(-1);
    }
    if (pidFd_ >= 0)
        ::close(pidFd_);
}

bool ChildProcess::start(const Options& options) {
    // Again after an earlier run: that one is over and forgotten.
    if (pidFd_ >= 0)
        ::close(pidFd_);
    pid_ = 0;
    pidFd_ = -1;
    exited_ = false;
    exitCode_ = -1;
    const QString path = resolve(options.program);
    if (path.isEmpty() || !QFileInfo(path).isExecutable()) {
        error_ = QStringLiteral("no executable program %1").arg(options.program);
        return false;
    }
    const QByteArray pathBytes = QFile::encodeName(path);
    const QByteArray workDir = QFile::encodeName(options.workDir);
    // argv[0] is the resolved path, not the name as given.
    CStrings argv(QStringList{path} + options.arguments);
    // The child's environment is only what Options lists; nothing is inherited from the test
    // process.
    CStrings envp(options.environment);
    // O_CLOEXEC keeps these descriptors out of any program the process later execs; only the
    // child's dup2 copies survive its exec.
    Descriptor input{::open("/dev/null", O_RDONLY | O_CLOEXEC)};
    Descriptor output{::open(QFile::encodeName(options.outputFile).constData(),
                             O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644)};
    int report[2];
    // Any of the three failing ends the start; the Descriptors close whichever ones did open.
    if (input.fd < 0 || output.fd < 0 || pipe2(report, O_CLOEXEC) != 0) {
        error_ = QStringLiteral("cannot open its input, output or report pipe: %1")
                     .arg(QString::fromLocal8Bit(strerror(errno)));
        return false;
    }
    Descriptor reportRead{report[0]};
    Descriptor reportWrite{report[1]};
    // Taken before the fork so the child can compare it with getppid after setting its death
    // signal.
    const pid_t parent = getpid();
    const pid_t pid = fork();
    if (pid == 0)
        execChild(parent, options.dieWithParent, input.fd, output.fd, reportWrite.fd,
                  workDir.constData(), pathBytes.constData(), argv.data(), envp.data());
    if (pid < 0) {
        error_ = QStringLiteral("fork failed: %1").arg(QString::fromLocal8Bit(strerror(errno)));
        return false;
    }
    ::close(reportWrite.fd);
    reportWrite.fd = -1;
    // With the parent's write end closed, the read returns 0 once exec closes the child's copy.
    // When exec failed, it returns the child's errno instead.
    int childError = 0;
    ssize_t got;
    do
        got = ::read(reportRead.fd, &childError, sizeof childError);
    while (got < 0 && errno == EINTR);
    // The child failed before exec and exits with 127; it is reaped here so no zombie stays
    // behind.
    if (got > 0) {
        waitpid(pid, nullptr, 0);
        error_ = QStringLiteral("cannot run %1: %2")
                     .arg(path, QString::fromLocal8Bit(strerror(childError)));
        return false;
    }
    pid_ = pid;
    // Readable once the child has exited: a wait with a deadline that notices the exit.
    pidFd_ = int(syscall(SYS_pidfd_open, pid, 0));
    // Without a pidfd there is no bounded wait, so the child is killed and reaped, and the start
    // fails.
    if (pidFd_ < 0) {
        error_ =
            QStringLiteral("pidfd_open failed: %1").arg(QString::fromLocal8Bit(strerror(errno)));
        signal(SIGKILL);
        waitpid(pid, nullptr, 0);
        pid_ = 0;
        return false;
    }
    return true;
}

bool ChildProcess::reap() {
    // Once reaped, the pid cannot be waited on again, so the result is remembered.
    if (exited_)
        return true;
    int status = 0;
    // WNOHANG returns at once; a 0 or an error leaves the child counted as running.
    const pid_t got = waitpid(pid_, &status, WNOHANG);
    if (got != pid_)
        return false;
    exited_ = true;
    // A child ended by a signal gets -1.
    exitCode_ = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return true;
}

// A process never started, or one whose start failed, counts as finished, and a zero timeout only
// checks. A negative timeout polls the pidfd for ever and retries on interrupts. A positive one
// polls once, and an interrupt ends that wait early.
bool ChildProcess::waitForFinished(int timeoutMs) {
    if (pid_ <= 0 || reap())
        return true;
    if (timeoutMs == 0)
        return false;
    pollfd exit = {pidFd_, POLLIN, 0};
    while (::poll(&exit, 1, timeoutMs) < 0 && errno == EINTR && timeoutMs < 0) {
    }
    return reap();
}

// Checks for exit first: once reaped the pid can be reused, so it is not signalled.
void ChildProcess::signal(int number) {
    if (pid_ > 0 && !reap())
        ::kill(pid_, number);
}
