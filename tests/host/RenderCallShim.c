/* Preloaded into quorind-render by the tests (LD_PRELOAD), never part of it: holds the
   command inside one call on one file, as a slow disk holds it there, so that a test can
   stop it at that step; makes such a call fail as a failing disk would; or logs the calls.
   The environment says what:

     QUORIND_SHIM_CALL     open, write, fwrite, fsync, close or rename: the call to act on
     QUORIND_SHIM_NAME     a pattern (fnmatch) for the name of its file, the path's last part
     QUORIND_SHIM_ACTION   pause     make the file QUORIND_SHIM_PAUSED, then wait until the
                                     file QUORIND_SHIM_RELEASE is there, then make the call
                           fail:N    return -1 with errno N instead of making the call
                                     (a close is made all the same)
                           occupy    (open) make a folder holding a file under the path
                                     first, as another program might in between
     QUORIND_SHIM_LOG      a file that gets a line "CALL NAME" for each of these calls

   Only the first call that matches acts. */

#define _GNU_SOURCE
#include <dlfcn.h>
#include <errno.h>
#include <fcntl.h>
#include <fnmatch.h>
#include <stdarg.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

static int (*realOpen) (const char*, int, ...);
static ssize_t (*realWrite) (int, const void*, size_t);
static size_t (*realFwrite) (const void*, size_t, size_t, FILE*);
static int (*realFsync) (int);
static int (*realClose) (int);
static int (*realRename) (const char*, const char*);

static const char* callToActOn;
static const char* namePattern;
static const char* action;
static const char* pausedFile;
static const char* releaseFile;
static const char* logFile;
static int hasActed;

__attribute__ ((constructor)) static void readSettings (void)
{
    realOpen = (int (*) (const char*, int, ...)) dlsym (RTLD_NEXT, "open");
    realWrite = (ssize_t (*) (int, const void*, size_t)) dlsym (RTLD_NEXT, "write");
    realFwrite = (size_t (*) (const void*, size_t, size_t, FILE*)) dlsym (RTLD_NEXT, "fwrite");
    realFsync = (int (*) (int)) dlsym (RTLD_NEXT, "fsync");
    realClose = (int (*) (int)) dlsym (RTLD_NEXT, "close");
    realRename = (int (*) (const char*, const char*)) dlsym (RTLD_NEXT, "rename");

    callToActOn = getenv ("QUORIND_SHIM_CALL");
    namePattern = getenv ("QUORIND_SHIM_NAME");
    action = getenv ("QUORIND_SHIM_ACTION");
    pausedFile = getenv ("QUORIND_SHIM_PAUSED");
    releaseFile = getenv ("QUORIND_SHIM_RELEASE");
    logFile = getenv ("QUORIND_SHIM_LOG");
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
