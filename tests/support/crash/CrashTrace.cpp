// A crash in the Release suite has no sanitizer to say where it happened, and the machine
// that saw it keeps no core: print the stack to stderr before the process dies of it.
#include <csignal>
#include <execinfo.h>
#include <initializer_list>
#include <unistd.h>

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define THORNET_SANITIZER_REPORTS_CRASHES 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
#define THORNET_SANITIZER_REPORTS_CRASHES 1
#endif
#endif

#ifndef THORNET_SANITIZER_REPORTS_CRASHES
namespace {

void PrintStackAndDie(int number)
{
    static const char head[] = "\n*** the test process crashed; its stack:\n";
    (void)!write(STDERR_FILENO, head, sizeof head - 1);
    void* frames[64];
    const int count = backtrace(frames, 64);
    backtrace_symbols_fd(frames, count, STDERR_FILENO);
    // SA_RESETHAND put the default action back: the process still dies of the signal.
    raise(number);
}

struct CrashTraceInstaller {
    CrashTraceInstaller()
    {
        // A stack overflow has no stack left for the handler.
        static char alternate[64 * 1024];
        stack_t stack{};
        stack.ss_sp = alternate;
        stack.ss_size = sizeof alternate;
        sigaltstack(&stack, nullptr);
        // backtrace() loads libgcc on first use, which is not safe inside a handler.
        void* warm[1];
        backtrace(warm, 1);
        struct sigaction action {};
        action.sa_handler = PrintStackAndDie;
        action.sa_flags = SA_RESETHAND | SA_ONSTACK;
        sigemptyset(&action.sa_mask);
        for (int number : {SIGSEGV, SIGBUS, SIGFPE, SIGILL}) sigaction(number, &action, nullptr);
    }
};

const CrashTraceInstaller g_crashTraceInstaller;

} // namespace
#endif
