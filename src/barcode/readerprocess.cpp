/*
 * Keeps one reader program running as a child and exchanges requests and answers with it. The
 * picture itself lies in shared memory from pictureRoom(); run() sends a header over a socket
 * pair, then waits for a length and an answer of that size. pictureRoom() must come before run(),
 * because start() passes its descriptor to the child. A positive m_pid means a child is held, and
 * it serves further requests until it dies, fails or another program is asked for. The memory
 * belongs to this object, not to the child, so a replacement finds the same picture.
 */
#include "barcode/readerprocess.h"

#include "barcode/readermemory.h"
#include "platform/logging.h"

#include <QFile>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <spawn.h>
#include <sys/mman.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace {

// The reader gets its descriptors 0 to 3 from ours: none of ours may sit
// there, or one would overwrite another in the reader.
int aboveReaderDescriptors(int fd)
{
    // A failed call's -1 passes through. Were the error pipe's end on 0, the channel's dup2 would
    // replace it before it was copied to 2.
    if (fd < 0 || fd > ReaderProtocol::kPictureFd)
        return fd;
    // The copy needs close-on-exec asked for again. The old descriptor is closed even when this
    // fails, so the caller owns just the result.
    const int moved = fcntl(fd, F_DUPFD_CLOEXEC, ReaderProtocol::kPictureFd + 1);
    close(fd);
    return moved;
}

bool sendAll(int fd, const std::string& bytes)
{
    // send() may take part of the bytes, so the rest goes in further rounds.
    size_t at = 0;
    while (at < bytes.size()) {
        // No SIGPIPE when the reader has gone: a failed send says so.
        const ssize_t n = send(fd, bytes.data() + at, bytes.size() - at, MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        at += size_t(n);
    }
    return true;
}

// This process's environment, with the reader's huge pages added.
std::vector<std::string> readerEnvironment()
{
    // glibc reads its tunables as a program starts, so they must be in the environment. Entries
    // are joined by colons: "GLIBC_TUNABLES=a=1" becomes
    // "GLIBC_TUNABLES=a=1:glibc.malloc.hugetlb=1".
    const std::string name = "GLIBC_TUNABLES=";
    std::vector<std::string> out;
    bool tuned = false;
    for (char** entry = environ; entry && *entry; ++entry) {
        std::string variable(*entry);
        if (variable.rfind(name, 0) == 0) {
            tuned = true;
            if (variable.find(ReaderMemory::kHugePages) == std::string::npos)
                variable += (variable.size() > name.size() ? ":" : "") + std::string(ReaderMemory::kHugePages);
        }
        out.push_back(std::move(variable));
    }
    if (!tuned)
        out.push_back(name + ReaderMemory::kHugePages);
    return out;
}

} // namespace

ReaderProcess::~ReaderProcess()
{
    // The child goes first: a file shrunk under a mapping that is still being read would kill its
    // reader with SIGBUS.
    end();
    releasePicture();
    if (m_memory >= 0)
        close(m_memory);
}

uint8_t* ReaderProcess::pictureRoom(size_t bytes)
{
    if (m_memory < 0) {
        m_memory = aboveReaderDescriptors(memfd_create("zelvin-barcode-picture", MFD_CLOEXEC));
        if (m_memory < 0)
            return nullptr;
    }
    // The old pointer stays good while the size is the same; another size unmaps it.
    if (m_room && bytes == m_mapped)
        return m_room;
    releasePicture();
    if (bytes == 0 || ftruncate(m_memory, off_t(bytes)) != 0)
        return nullptr;
    // Its pages made in one go rather than one fault at a time.
    void* map = mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_SHARED | MAP_POPULATE, m_memory, 0);
    if (map == MAP_FAILED)
        return nullptr;
    m_room = static_cast<uint8_t*>(map);
    m_mapped = bytes;
    return m_room;
}

void ReaderProcess::releasePicture()
{
    if (m_room)
        munmap(m_room, m_mapped);
    m_room = nullptr;
    m_mapped = 0;
    // Unmapping alone would leave the pages with the file. Cutting it to 0 frees them, while the
    // descriptor stays for the next picture.
    if (m_memory >= 0 && ftruncate(m_memory, 0) != 0)
        qCWarning(lcCommand) << "the barcode picture memory could not be given back";
}

bool ReaderProcess::start(const QString& program)
{
    int channel[2] = {-1, -1};
    int errors[2] = {-1, -1};
    // One socket carries both directions: the child gets its end as input and output.
    if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, channel) != 0) {
        qCWarning(lcCommand) << "the barcode reader did not start:" << strerror(errno);
        return false;
    }
    if (pipe2(errors, O_CLOEXEC) != 0) {
        qCWarning(lcCommand) << "the barcode reader did not start:" << strerror(errno);
        close(channel[0]);
        close(channel[1]);
        return false;
    }
    for (int* fd : {&channel[0], &channel[1], &errors[0], &errors[1]})
        *fd = aboveReaderDescriptors(*fd);

    posix_spawn_file_actions_t actions;
    // These run in order in the child. The copies made by dup2 lack close-on-exec, so they outlive
    // the exec although ours do not.
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, channel[1], STDIN_FILENO);
    posix_spawn_file_actions_adddup2(&actions, channel[1], STDOUT_FILENO);
    posix_spawn_file_actions_adddup2(&actions, errors[1], STDERR_FILENO);
    posix_spawn_file_actions_adddup2(&actions, m_memory, ReaderProtocol::kPictureFd);
    // Nothing else of this process reaches the reader.
    posix_spawn_file_actions_addclosefrom_np(&actions, ReaderProtocol::kPictureFd + 1);
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    // Blocked and ignored signals would otherwise be inherited from this process.
    sigset_t mask;
    sigemptyset(&mask);
    posix_spawnattr_setsigmask(&attributes, &mask);
    sigfillset(&mask);
    posix_spawnattr_setsigdefault(&attributes, &mask);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);

    const QByteArray path = QFile::encodeName(program);
    std::vector<std::string> environment = readerEnvironment();
    // Points into the strings of environment, which must stay unchanged until the spawn is done.
    std::vector<char*> envp;
    for (std::string& variable : environment)
        envp.push_back(variable.data());
    envp.push_back(nullptr);
    char* argv[] = {const_cast<char*>(path.constData()), nullptr};
    pid_t pid = -1;
    const int failure = posix_spawn(&pid, path.constData(), &actions, &attributes, argv, envp.data());
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attributes);
    // With our copy of the child's end open, a read from the channel would not see the end when
    // the child dies.
    close(channel[1]);
    close(errors[1]);
    if (failure != 0) {
        qCWarning(lcCommand) << "the barcode reader did not start:" << strerror(failure);
        close(channel[0]);
        close(errors[0]);
        return false;
    }
    // Lets drainErrors() stop at an empty pipe while the child lives.
    fcntl(errors[0], F_SETFL, fcntl(errors[0], F_GETFL) | O_NONBLOCK);
    m_pid = pid;
    m_program = program;
    m_channel = channel[0];
    m_errors = errors[0];
    m_errorText.clear();
    return true;
}

bool ReaderProcess::hasEnded()
{
    int status = 0;
    // Needs a positive m_pid: with -1 this would reap any child of the process.
    const pid_t r = waitpid(m_pid, &status, WNOHANG);
    if (r == 0)
        return false;
    // Ended (or reaped by no one we know of): either way it is gone.
    m_pid = -1;
    closeChannels();
    return true;
}

std::optional<std::vector<ReaderProtocol::Code>> ReaderProcess::run(const QString& program,
                                                                    const ReaderProtocol::RequestHeader& header)
{
    if (m_pid > 0 && (program != m_program || hasEnded()))
        end();
    const std::string request = ReaderProtocol::encodeHeader(header);
    // Two sends at most. A death after a complete send counts against this picture and is not
    // retried.
    for (int attempt = 0;; ++attempt) {
        if (m_pid <= 0 && !start(program))
            return std::nullopt;
        if (sendAll(m_channel, request))
            break;
        if (attempt == 1) {
            reportEnd(header);
            return std::nullopt;
        }
        // It ended before the request reached it (killed while it waited):
        // that is no death on this picture, and a fresh one gets the request.
        end();
    }
    uint32_t length = 0;
    std::string answer;
    // The length is checked before the buffer grows to it.
    if (!ReaderProtocol::readFully(m_channel, &length, sizeof length) || length > ReaderProtocol::kMaxAnswerSize) {
        reportEnd(header);
        return std::nullopt;
    }
    answer.resize(length);
    if (!ReaderProtocol::readFully(m_channel, answer.data(), answer.size())) {
        reportEnd(header);
        return std::nullopt;
    }
    auto codes = ReaderProtocol::decodeAnswer(answer);
    if (!codes) {
        qCWarning(lcCommand) << "the barcode reader gave no whole answer in pass" << int(header.pass);
        // An answer that cannot be decoded ends the child as well, so the next request begins on a
        // fresh channel.
        end();
        return std::nullopt;
    }
    // What it said meanwhile belongs to no failure.
    drainErrors();
    m_errorText.clear();
    return codes;
}

void ReaderProcess::reportEnd(const ReaderProtocol::RequestHeader& header)
{
    // Its input ended, a reader that still runs leaves too.
    shutdown(m_channel, SHUT_RDWR);
    int status = 0;
    pid_t r;
    do
        r = waitpid(m_pid, &status, 0);
    while (r < 0 && errno == EINTR);
    m_pid = -1;
    // After the wait, so its last words are all in the pipe, and before closeChannels(), which
    // closes that pipe.
    drainErrors();
    const QString said = QString::fromLocal8Bit(m_errorText.data(), qsizetype(m_errorText.size())).trimmed();
    closeChannels();
    // Status 0 is a reader that left because its input ended; a signal or another status is
    // reported as a death.
    if (r > 0 && WIFEXITED(status) && WEXITSTATUS(status) == 0)
        qCWarning(lcCommand) << "the barcode reader gave no whole answer in pass" << int(header.pass);
    else
        qCWarning(lcCommand).noquote() << "the barcode reader died in pass" << int(header.pass) << "on formats"
                                       << header.formats << ':' << said;
}

void ReaderProcess::drainErrors()
{
    if (m_errors < 0)
        return;
    char chunk[4096];
    for (;;) {
        const ssize_t n = read(m_errors, chunk, sizeof chunk);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break; // its end, or nothing more for now
        m_errorText.append(chunk, size_t(n));
        // The last words are the ones that tell.
        constexpr size_t kKept = 64 * 1024;
        // One chunk can bring the text to 69632 bytes; the oldest 4096 then go.
        if (m_errorText.size() > kKept)
            m_errorText.erase(0, m_errorText.size() - kKept);
    }
}

void ReaderProcess::closeChannels()
{
    if (m_channel >= 0)
        close(m_channel);
    if (m_errors >= 0)
        close(m_errors);
    // hasEnded() followed by end() closes twice; -1 keeps the second from hitting a number reused
    // elsewhere.
    m_channel = -1;
    m_errors = -1;
}

void ReaderProcess::end()
{
    if (m_pid > 0) {
        // The check above matters: kill() with -1 would signal every process it may reach. The
        // wait then leaves no zombie.
        kill(m_pid, SIGKILL);
        while (waitpid(m_pid, nullptr, 0) < 0 && errno == EINTR) {
        }
        m_pid = -1;
    }
    closeChannels();
    m_errorText.clear();
}
