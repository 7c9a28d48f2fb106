/* Preloaded into quorind-render by the tests (LD_PRELOAD), never part of it: holds the
   command inside one call on one file, as a slow disk holds it there, so that a test can
   stop it at that step; makes such a call fail as a failing disk would; or logs the calls.
   The environment says what:

     QUORIND_SHIM_CALL     open, write, fwrite, fsync, close or rename: the call to act on;
                           or exit, once main has returned (its name is empty)
     QUORIND_SHIM_NAME     a pattern (fnmatch) for the name of its file, the path's last part
     QUORIND_SHIM_ACTION   pause     make the file QUORIND_SHIM_PAUSED, then wait until the
                                     file QUORIND_SHIM_RELEASE is there, then make the call
                           fail:N    return -1 with errno N instead of making the call
                                     (a close is made all the same)
                           occupy    (open) make a folder holding a file under the path
                                     first, as another program might in between
     QUORIND_SHIM_LOG      a file that gets a line "CALL NAME" for each of these calls

   Only the first call that matches acts.

   It also tells what becomes of the signals the command waits for, and can hold back the
   thread that takes them, as a busy machine may hold a thread that has just woken:

     QUORIND_SHIM_SIGNALS    a folder that gets "seen" once a poll finds a signalfd readable,
                             and "taken", holding the way's name, once a signal is taken by
                             sigwait, sigwaitinfo, sigtimedwait or a signalfd read
     QUORIND_SHIM_HOLD_BACK  WAY:MILLISECONDS: after a signal is taken that way (one of the
                             names above, "signalfd-read" for the read), the thread is held
                             back that long before the call returns */

#define _GNU_SOURCE
#include <dlfcn.h>
#include <errno.h>
#include <fcntl.h>
#include <fnmatch.h>
#include <poll.h>
#include <signal.h>
#include <stdarg.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/signalfd.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

static int (*realOpen) (const char*, int, ...);
static ssize_t (*realWrite) (int, const void*, size_t);
static size_t (*realFwrite) (const void*, size_t, size_t, FILE*);
static int (*realFsync) (int);
static int (*realClose) (int);
static int (*realRename) (const char*, const char*);
static ssize_t (*realRead) (int, void*, size_t);
static int (*realPoll) (struct pollfd*, nfds_t, int);
static int (*realSigwait) (const sigset_t*, int*);
static int (*realSigwaitinfo) (const sigset_t*, siginfo_t*);
static int (*realSigtimedwait) (const sigset_t*, siginfo_t*, const struct timespec*);

static const char* callToActOn;
static const char* namePattern;
static const char* action;
static const char* pausedFile;
static const char* releaseFile;
static const char* logFile;
static const char* signalsFolder;
static char holdBackWay[32];
static long holdBackMilliseconds;
static int hasActed;

static int act (const char* call, const char* name, const char* path);

static void atExit (void)
{
    act ("exit", "", NULL);
}

__attribute__ ((constructor)) static void readSettings (void)
{
    realOpen = (int (*) (const char*, int, ...)) dlsym (RTLD_NEXT, "open");
    realWrite = (ssize_t (*) (int, const void*, size_t)) dlsym (RTLD_NEXT, "write");
    realFwrite = (size_t (*) (const void*, size_t, size_t, FILE*)) dlsym (RTLD_NEXT, "fwrite");
    realFsync = (int (*) (int)) dlsym (RTLD_NEXT, "fsync");
    realClose = (int (*) (int)) dlsym (RTLD_NEXT, "close");
    realRename = (int (*) (const char*, const char*)) dlsym (RTLD_NEXT, "rename");
    realRead = (ssize_t (*) (int, void*, size_t)) dlsym (RTLD_NEXT, "read");
    realPoll = (int (*) (struct pollfd*, nfds_t, int)) dlsym (RTLD_NEXT, "poll");
    realSigwait = (int (*) (const sigset_t*, int*)) dlsym (RTLD_NEXT, "sigwait");
    realSigwaitinfo = (int (*) (const sigset_t*, siginfo_t*)) dlsym (RTLD_NEXT, "sigwaitinfo");
    realSigtimedwait = (int (*) (const sigset_t*, siginfo_t*, const struct timespec*)) dlsym (RTLD_NEXT, "sigtimedwait");

    callToActOn = getenv ("QUORIND_SHIM_CALL");
    namePattern = getenv ("QUORIND_SHIM_NAME");
    action = getenv ("QUORIND_SHIM_ACTION");
    pausedFile = getenv ("QUORIND_SHIM_PAUSED");
    releaseFile = getenv ("QUORIND_SHIM_RELEASE");
    logFile = getenv ("QUORIND_SHIM_LOG");
    signalsFolder = getenv ("QUORIND_SHIM_SIGNALS");

    const char* holdBack = getenv ("QUORIND_SHIM_HOLD_BACK");
    const char* colon = holdBack != NULL ? strchr (holdBack, ':') : NULL;
    if (colon != NULL && (size_t) (colon - holdBack) < sizeof (holdBackWay))
    {
        memcpy (holdBackWay, holdBack, (size_t) (colon - holdBack));
        holdBackMilliseconds = atol (colon + 1);
    }

    /* Registered before the command's own: run after them, once all else is done. */
    if (callToActOn != NULL && strcmp (callToActOn, "exit") == 0)
        atexit (atExit);
}

static const char* lastPart (const char* path)
{
    const char* slash = strrchr (path, '/');
    return slash != NULL ? slash + 1 : path;
}

/* The name of the file a descriptor is open on, as the system lists it. */
static void nameOfDescriptor (int descriptor, char* name, size_t size)
{
    char link[64], path[4096];
    snprintf (link, sizeof (link), "/proc/self/fd/%d", descriptor);
    const ssize_t length = readlink (link, path, sizeof (path) - 1);
    path[length > 0 ? length : 0] = '\0';

    char* deleted = strstr (path, " (deleted)");
    if (deleted != NULL)
        *deleted = '\0';

    snprintf (name, size, "%s", lastPart (path));
}

static void logCall (const char* call, const char* name)
{
    if (logFile == NULL)
        return;

    char line[4200];
    const int length = snprintf (line, sizeof (line), "%s %s\n", call, name);
    const int descriptor = realOpen (logFile, O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
    if (descriptor >= 0)
    {
        realWrite (descriptor, line, (size_t) length);
        realClose (descriptor);
    }
}

static int isToActOn (const char* call, const char* name)
{
    return callToActOn != NULL && namePattern != NULL && action != NULL && strcmp (call, callToActOn) == 0
        && fnmatch (namePattern, name, 0) == 0 && __atomic_exchange_n (&hasActed, 1, __ATOMIC_SEQ_CST) == 0;
}

static void holdUntilReleased (void)
{
    const int made = realOpen (pausedFile, O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
    if (made >= 0)
        realClose (made);

    const struct timespec millisecond = { 0, 1000000 };
    while (access (releaseFile, F_OK) != 0)
        nanosleep (&millisecond, NULL);
}

static void occupy (const char* path)
{
    char inside[4200];
    snprintf (inside, sizeof (inside), "%s/kept", path);
    mkdir (path, 0755);
    const int made = realOpen (inside, O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
    if (made >= 0)
        realClose (made);
}

/* Whether the call is to go on; where it is to fail, errno is set. */
static int act (const char* call, const char* name, const char* path)
{
    logCall (call, name);

    if (! isToActOn (call, name))
        return 1;

    if (strcmp (action, "pause") == 0)
        holdUntilReleased();
    else if (strcmp (action, "occupy") == 0 && path != NULL)
        occupy (path);
    else if (strncmp (action, "fail:", 5) == 0)
    {
        errno = atoi (action + 5);
        return 0;
    }

    return 1;
}

static int actOnDescriptor (const char* call, int descriptor)
{
    if (callToActOn == NULL && logFile == NULL)
        return 1;

    char name[4096];
    nameOfDescriptor (descriptor, name, sizeof (name));
    return act (call, name, NULL);
}

int open (const char* path, int flags, ...)
{
    mode_t mode = 0;
    if ((flags & O_CREAT) != 0 || (flags & O_TMPFILE) == O_TMPFILE)
    {
        va_list arguments;
        va_start (arguments, flags);
        mode = (mode_t) va_arg (arguments, int);
        va_end (arguments);
    }

    if ((callToActOn != NULL || logFile != NULL) && ! act ("open", lastPart (path), path))
        return -1;

    return realOpen (path, flags, mode);
}

ssize_t write (int descriptor, const void* bytes, size_t size)
{
    if (! actOnDescriptor ("write", descriptor))
        return -1;
    return realWrite (descriptor, bytes, size);
}

size_t fwrite (const void* items, size_t size, size_t count, FILE* stream)
{
    if (! actOnDescriptor ("fwrite", fileno (stream)))
        return 0;
    return realFwrite (items, size, count, stream);
}

int fsync (int descriptor)
{
    if (! actOnDescriptor ("fsync", descriptor))
        return -1;
    return realFsync (descriptor);
}

/* A close that fails has still closed the descriptor, as the system's does. */
int close (int descriptor)
{
    if (! actOnDescriptor ("close", descriptor))
    {
        const int error = errno;
        realClose (descriptor);
        errno = error;
        return -1;
    }
    return realClose (descriptor);
}

int rename (const char* from, const char* to)
{
    if ((callToActOn != NULL || logFile != NULL) && ! act ("rename", lastPart (from), from))
        return -1;
    return realRename (from, to);
}

/* Whether the descriptor is a signalfd, as the system names what it is open on. */
static int isSignalDescriptor (int descriptor)
{
    char link[64], target[64];
    snprintf (link, sizeof (link), "/proc/self/fd/%d", descriptor);
    const ssize_t length = readlink (link, target, sizeof (target) - 1);
    target[length > 0 ? length : 0] = '\0';
    return strcmp (target, "anon_inode:[signalfd]") == 0;
}

/* Writes the file whole under its name: a reader never finds it half written. */
static void tellSignal (const char* what, const char* text)
{
    char path[4200], partial[4300];
    snprintf (path, sizeof (path), "%s/%s", signalsFolder, what);
    snprintf (partial, sizeof (partial), "%s.partial", path);

    const int descriptor = realOpen (partial, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (descriptor < 0)
        return;
    realWrite (descriptor, text, strlen (text));
    realClose (descriptor);
    realRename (partial, path);
}

/* Held for a time, not until a condition: this is the busy machine, not a wait. */
static void holdBackFor (long milliseconds)
{
    struct timespec now, end;
    clock_gettime (CLOCK_MONOTONIC, &end);
    end.tv_sec += milliseconds / 1000;
    end.tv_nsec += (milliseconds % 1000) * 1000000;
    if (end.tv_nsec >= 1000000000)
    {
        end.tv_sec += 1;
        end.tv_nsec -= 1000000000;
    }

    while (clock_gettime (CLOCK_MONOTONIC, &now) == 0
           && (now.tv_sec < end.tv_sec || (now.tv_sec == end.tv_sec && now.tv_nsec < end.tv_nsec)))
        clock_nanosleep (CLOCK_MONOTONIC, TIMER_ABSTIME, &end, NULL);
}

static void signalTaken (const char* way)
{
    if (signalsFolder != NULL)
        tellSignal ("taken", way);

    if (strcmp (way, holdBackWay) == 0)
        holdBackFor (holdBackMilliseconds);
}

int sigwait (const sigset_t* signals, int* signal)
{
    const int result = realSigwait (signals, signal);
    if (result == 0)
        signalTaken ("sigwait");
    return result;
}

int sigwaitinfo (const sigset_t* signals, siginfo_t* information)
{
    const int result = realSigwaitinfo (signals, information);
    if (result > 0)
        signalTaken ("sigwaitinfo");
    return result;
}

int sigtimedwait (const sigset_t* signals, siginfo_t* information, const struct timespec* timeout)
{
    const int result = realSigtimedwait (signals, information, timeout);
    if (result > 0)
        signalTaken ("sigtimedwait");
    return result;
}

ssize_t read (int descriptor, void* bytes, size_t size)
{
    const ssize_t result = realRead (descriptor, bytes, size);
    if ((signalsFolder != NULL || holdBackWay[0] != '\0') && result >= (ssize_t) sizeof (struct signalfd_siginfo)
        && isSignalDescriptor (descriptor))
        signalTaken ("signalfd-read");
    return result;
}

int poll (struct pollfd* descriptors, nfds_t count, int timeout)
{
    const int result = realPoll (descriptors, count, timeout);
    if (signalsFolder != NULL && result > 0)
        for (nfds_t i = 0; i < count; ++i)
            if ((descriptors[i].revents & POLLIN) != 0 && isSignalDescriptor (descriptors[i].fd))
            {
                tellSignal ("seen", "poll");
                break;
            }
    return result;
}
