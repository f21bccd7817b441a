// fhost validate LIB...: every library against the contract, each in a process of its own.
#include "host/cli/commands.h"

#include "host/check/validate.h"

#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>
#include <new>
#include <thread>
#include <vector>

#if defined(_WIN32)
#include <windows.h>
#else
#include <signal.h>
#include <sys/mman.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

namespace fhost {

namespace {

namespace fs = std::filesystem;

// The default --timeout in seconds, taken over by ValidateOptions and quoted in the option's help.
// It holds for each library, not for the whole run: three libraries may take up to 360 s.
constexpr int defaultTimeout = 120;

// How a child ended: its exit status, the signal or exception that killed it, or the deadline.
struct ChildEnd {
    // code reads according to how: an exit status after exited, a signal number or win32 exception
    // code after crashed. After timedOut it stays 0 and verdict does not look at it.
    enum { exited, crashed, timedOut } how = exited;
    unsigned long code = 0;
};

// The private library copies a dead child made (TMPDIR/fhost-<pid>-*) do not outlive it.
void removeCopiesOf(unsigned long pid)
{
    std::error_code ec;
    const fs::path tmp = fs::temp_directory_path(ec);
    if (ec)
        return;
    // The dash after the pid belongs to the match: for process 12 the prefix is "fhost-12-", which
    // leaves "fhost-123-a" of process 123 alone.
    const std::string prefix = "fhost-" + std::to_string(pid) + "-";
    for (const fs::directory_entry &e : fs::directory_iterator(tmp, ec)) {
        // symlink_status looks at the entry itself, so a symbolic link that bears the prefix is
        // skipped even when it points to a directory.
        if (e.path().filename().string().rfind(prefix, 0) != 0 || !fs::is_directory(e.symlink_status(ec)))
            continue;
#if !defined(_WIN32)
        // The temporary folder is shared between users, so a name that matches is not enough: a
        // folder owned by another user stays.
        struct stat st;
        if (lstat(e.path().c_str(), &st) != 0 || st.st_uid != geteuid())
            continue;
#endif
        fs::remove_all(e.path(), ec);
    }
}

// The child's verdict: passed (0) or failed (1). A child that ended before its last report has
// its check and call named from the shared record.
int verdict(const std::string &path, const ChildProgress &record, const ChildEnd &end, double timeout)
{
    // An exit status counts only when the record backs it: all checks reported, or the record
    // marked stopped with status 1. A library that calls exit(0) halfway through leaves checksDone
    // below checkCount, so it falls through and fails with "exit status 0" in its report.
    const bool complete = record.checksDone == checkCount;
    if (end.how == ChildEnd::exited && (complete || (record.stopped && end.code == 1)))
        return end.code == 0 ? 0 : 1;
    char what[120];
    if (end.how == ChildEnd::timedOut)
        std::snprintf(what, sizeof what, "did not finish within the %g s limit (validate --timeout)", timeout);
    else if (end.how == ChildEnd::exited)
        std::snprintf(what, sizeof what, "ended the process (exit status %lu) before the checks were done", end.code);
#if defined(_WIN32)
    else
        std::snprintf(what, sizeof what, "crashed (exception 0x%08lx)", end.code);
#else
    else
        std::snprintf(what, sizeof what, "crashed (signal %lu)", end.code);
#endif
    // A killed child may leave the record half written, so the name is copied out and terminated
    // here before it is read as a string.
    char check[sizeof record.check];
    std::memcpy(check, record.check, sizeof check);
    check[sizeof check - 1] = '\0';
    // Here there is no check to blame: the child died before it named one, or after the last was
    // done. A crash with signal 11 while the process winds down still fails the library, though
    // every check was reported.
    if (complete || !check[0]) {
        std::printf("%s: %s outside the checks\n", visible(path).c_str(), what);
        return 1;
    }
    // The numbers in the record get the same caution as the name: an entry below -1 is reported as
    // -1, and a call outside none..unload as none.
    const int32_t entry = record.entry;
    Call call = record.call;
    if (call < Call::none || call > Call::unload)
        call = Call::none;
    char line[400];
    formatReport(line, sizeof line, visible(fs::path(path).stem().string()).c_str(), entry >= -1 ? entry : -1, check, call, what);
    std::fputs(line, stdout);
    return 1;
}

#if defined(_WIN32)

// The child is fhost itself (validate --one), started inside a job that is killed when its last
// handle, the parent's, closes; the record is a file mapping the child inherits.
int validateInChild(const std::string &path, double timeout)
{
    // The child writes to the same standard output, so what the parent still buffers goes out
    // first, or the reports would appear out of order.
    std::fflush(stdout);
    char exe[MAX_PATH];
    const DWORD n = GetModuleFileNameA(nullptr, exe, sizeof exe);
    if (n == 0 || n >= sizeof exe)
        fail("validate: cannot find fhost's own path");
    // The TRUE makes the mapping's handle inheritable, so the same handle value is valid in the
    // child and can travel as a decimal number in its command line.
    SECURITY_ATTRIBUTES inherited{sizeof inherited, nullptr, TRUE};
    HANDLE mapping = CreateFileMappingA(INVALID_HANDLE_VALUE, &inherited, PAGE_READWRITE, 0, sizeof(ChildProgress), nullptr);
    void *view = mapping ? MapViewOfFile(mapping, FILE_MAP_ALL_ACCESS, 0, 0, sizeof(ChildProgress)) : nullptr;
    // Without security attributes the job's handle is not inherited. If the child held one too,
    // the parent's death would not close the last handle and the child would live on.
    HANDLE job = CreateJobObjectA(nullptr, nullptr);
    JOBOBJECT_EXTENDED_LIMIT_INFORMATION limits{};
    limits.BasicLimitInformation.LimitFlags = JOB_OBJECT_LIMIT_KILL_ON_JOB_CLOSE;
    if (!view || !job || !SetInformationJobObject(job, JobObjectExtendedLimitInformation, &limits, sizeof limits))
        fail("validate: cannot set up a process for " + path);
    // The record gets its initial values before the child exists, so a child that dies at once
    // still leaves something verdict can read.
    auto *record = new (view) ChildProgress;
    std::string command = std::string("\"") + exe + "\" validate --one \"" + path + "\" --record " +
                          std::to_string(reinterpret_cast<uintptr_t>(mapping));
    STARTUPINFOA startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    // Redirected output reaches the child only if these handles are inheritable, which they need
    // not be when fhost itself is started.
    for (DWORD id : {STD_INPUT_HANDLE, STD_OUTPUT_HANDLE, STD_ERROR_HANDLE})
        SetHandleInformation(GetStdHandle(id), HANDLE_FLAG_INHERIT, HANDLE_FLAG_INHERIT);
    startup.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
    startup.hStdOutput = GetStdHandle(STD_OUTPUT_HANDLE);
    startup.hStdError = GetStdHandle(STD_ERROR_HANDLE);
    // The child is born inside the job: started first and tied to it after, it would live on,
    // suspended and outside the job, if fhost were killed in between.
    SIZE_T listSize = 0;
    // This first call only asks for the size of the list and reports failure by design, so its
    // result is not looked at.
    InitializeProcThreadAttributeList(nullptr, 1, 0, &listSize);
    std::vector<char> list(listSize);
    STARTUPINFOEXA extended{};
    extended.StartupInfo = startup;
    extended.StartupInfo.cb = sizeof extended;
    extended.lpAttributeList = reinterpret_cast<LPPROC_THREAD_ATTRIBUTE_LIST>(list.data());
    // The list keeps the address of job, not a copy of the handle, so job has to stay in place
    // until the list is deleted.
    if (!InitializeProcThreadAttributeList(extended.lpAttributeList, 1, 0, &listSize) ||
        !UpdateProcThreadAttribute(extended.lpAttributeList, 0, PROC_THREAD_ATTRIBUTE_JOB_LIST, &job, sizeof job, nullptr, nullptr))
        fail("validate: cannot set up a process for " + path);
    PROCESS_INFORMATION child{};
    const bool started = CreateProcessA(exe, command.data(), nullptr, nullptr, TRUE, EXTENDED_STARTUPINFO_PRESENT, nullptr, nullptr,
                                        &extended.StartupInfo, &child);
    DeleteProcThreadAttributeList(extended.lpAttributeList);
    if (!started)
        fail("validate: cannot start a process for " + path);
    ChildEnd end;
    // Seconds become whole milliseconds: 120 gives 120000, and the largest timeout the option
    // accepts, 86400, gives 86400000, which fits a DWORD.
    if (WaitForSingleObject(child.hProcess, DWORD(timeout * 1000)) == WAIT_TIMEOUT) {
        TerminateProcess(child.hProcess, 1);
        // TerminateProcess only asks for the end. Waiting for it means the child no longer writes
        // the record or holds its library copies open when they are dealt with below.
        WaitForSingleObject(child.hProcess, INFINITE);
        end.how = ChildEnd::timedOut;
    }
    DWORD status = 1;
    GetExitCodeProcess(child.hProcess, &status);
    if (end.how != ChildEnd::timedOut) {
        end.code = status;
        // An unhandled exception becomes the exit status, and error codes of that kind start at
        // 0xC0000000: an access violation, 0xC0000005, counts as crashed, a plain 1 as exited.
        end.how = status >= 0xC0000000u ? ChildEnd::crashed : ChildEnd::exited;
    }
    CloseHandle(child.hThread);
    CloseHandle(child.hProcess);
    // Closing the job ends whatever still runs in it, which has to come before the copies are
    // removed, as win32 does not delete a library that is loaded.
    CloseHandle(job);
    removeCopiesOf(child.dwProcessId);
    const int failed = verdict(path, *record, end, timeout);
    UnmapViewOfFile(view);
    CloseHandle(mapping);
    return failed;
}

// The child's side: the record the parent handed down, or one of its own when run by hand.
int validateOne(const std::string &path, const std::string &handle)
{
    ChildProgress own;
    ChildProgress *record = &own;
    if (!handle.empty()) {
        auto mapping = reinterpret_cast<HANDLE>(uintptr_t(std::stoull(handle)));
        void *view = MapViewOfFile(mapping, FILE_MAP_ALL_ACCESS, 0, 0, sizeof(ChildProgress));
        if (!view)
            fail("validate: cannot open the record handed down by the parent");
        // A cast, not a placement new: the parent has already constructed the record and reads
        // this same memory.
        record = static_cast<ChildProgress *>(view);
    }
    const int problems = validateLibrary(path, stdout, *record);
    std::fflush(stdout);
    return problems ? 1 : 0;
}

#else

// A forked child that dies with its parent; the record lies in memory mapped before the fork.
int validateInChild(const std::string &path, double timeout)
{
    // fork duplicates the unwritten part of the stdout buffer, and the child's own flush would
    // then print it a second time.
    std::fflush(stdout);
    // MAP_SHARED lets the parent see what the child writes, even after the child was killed. With
    // a private mapping the parent would only ever see the initial values.
    void *shared = mmap(nullptr, sizeof(ChildProgress), PROT_READ | PROT_WRITE, MAP_SHARED | MAP_ANONYMOUS, -1, 0);
    if (shared == MAP_FAILED)
        fail("validate: cannot map memory to share with the process for " + path);
    auto *record = new (shared) ChildProgress;
    // Taken before the fork for the child to compare with. If the parent dies before prctl takes
    // effect, no death signal comes, but getppid then names another process and the child leaves
    // by itself.
    const pid_t parent = getpid();
    const pid_t child = fork();
    if (child == 0) {
        prctl(PR_SET_PDEATHSIG, SIGKILL);
        if (getppid() != parent)
            _exit(1);
        const int problems = validateLibrary(path, stdout, *record);
        std::fflush(stdout);
        // _exit skips the exit handlers and static destructors inherited from the parent, and the
        // stdio flush with them, hence the fflush before it. The count of problems is reduced to 0
        // or 1 because an exit status keeps 8 bits: 256 problems would read as 0.
        _exit(problems ? 1 : 0);
    }
    if (child < 0)
        fail("validate: cannot start a process for " + path);
    ChildEnd end;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(timeout);
    int status = 0;
    for (;;) {
        // The child is polled every 5 ms, and before the deadline is checked, so one that has
        // finished by the last poll is judged by its own result and not as timed out.
        const pid_t done = waitpid(child, &status, WNOHANG);
        if (done == child)
            break;
        if (done < 0)
            fail("validate: lost the process for " + path);
        if (std::chrono::steady_clock::now() >= deadline) {
            kill(child, SIGKILL);
            // This wait blocks until the killed child is gone and reaps it, so no zombie is left
            // and its copies can be removed.
            waitpid(child, &status, 0);
            end.how = ChildEnd::timedOut;
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    if (end.how != ChildEnd::timedOut) {
        end.how = WIFSIGNALED(status) ? ChildEnd::crashed : ChildEnd::exited;
        end.code = WIFSIGNALED(status) ? unsigned(WTERMSIG(status)) : unsigned(WEXITSTATUS(status));
    }
    removeCopiesOf(unsigned(child));
    // The record lives in the mapping, so the verdict comes before munmap.
    const int failed = verdict(path, *record, end, timeout);
    munmap(shared, sizeof(ChildProgress));
    return failed;
}

#endif

struct ValidateOptions {
    std::vector<std::string> libs;
    double timeout = defaultTimeout;
    std::string one;     // the win32 child's own library,
    std::string record;  // and the handle of the record it shares with its parent
};

// Runs the libraries one after the other and returns 1 if any failed. Each adds at most 1 to
// failed, so the subtraction in the summary cannot wrap: of three libraries with one unknown and
// one crashing, it prints "1 of 3" passed. A library named twice is checked and counted twice.
int validate(const ValidateOptions &o, const Globals &globals)
{
#if defined(_WIN32)
    // The child's command line names no LIB, so this has to come before the test for an empty
    // list.
    if (!o.one.empty())
        return validateOne(o.one, o.record);
#endif
    if (o.libs.empty())
        fail("validate needs libraries: fhost validate LIB...");
    int failed = 0;
    for (const std::string &lib : o.libs) {
        const std::string path = resolveLibrary(lib, globals.pluginDir);
        // A name that cannot be resolved counts as a failed library, and the rest are still
        // checked.
        if (path.empty()) {
            std::printf("%s: unknown library (no such file, and %s)\n", visible(shown(lib)).c_str(),
                        visible(noLibraryReason(globals.pluginDir)).c_str());
            ++failed;
            continue;
        }
        failed += validateInChild(path, o.timeout);
    }
    std::printf("validate: %zu of %zu libraries passed\n", o.libs.size() - size_t(failed), o.libs.size());
    return failed ? 1 : 0;
}

}  // namespace

Command addValidateCommand(CLI::App &app, const Globals &globals)
{
    CLI::App *command = addCommand(app, "validate", "check libraries against the contract: fhost validate LIB...");
    // The parser writes into these options after this function has returned, so the callbacks
    // share their ownership. globals is held by reference and has to outlive the command.
    auto o = std::make_shared<ValidateOptions>();
    command->add_option("LIB", o->libs, "library names from the plugins folder, or paths")->type_name("");
    addValue(*command, "--timeout", "SECONDS", "time limit for each library's checks, after which it fails (default " + std::to_string(defaultTimeout) + ")", [o](const std::string &v) {
        o->timeout = parseReal("--timeout", v);
        // Zero is refused and 86400 is still accepted.
        if (o->timeout <= 0 || o->timeout > 86400)
            fail("--timeout: " + v + " is outside 0..86400 seconds");
    });
#if defined(_WIN32)
    // An empty group keeps both options out of the help text while they still parse.
    command->add_option("--one", o->one)->group("");
    command->add_option("--record", o->record)->group("");
#endif
    return {command, [o, &globals] { return validate(*o, globals); }};
}

}  // namespace fhost
