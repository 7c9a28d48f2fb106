/* Preloaded into a render-and-compare program (LD_PRELOAD), it makes every clock read
   one fixed time, so generators seeded from the clock draw the same values in every run
   and in every build. Build: cc -O2 -shared -fPIC -o frozenclock.so bench/FrozenClock.c */
#define _GNU_SOURCE
#include <sys/time.h>
#include <time.h>

int clock_gettime (clockid_t id, struct timespec* ts)
{
    (void) id;
    ts->tv_sec = 123456;
    ts->tv_nsec = 789000000;
    return 0;
}

int gettimeofday (struct timeval* tv, void* tz)
{
    (void) tz;
    tv->tv_sec = 123456;
    tv->tv_usec = 789000;
    return 0;
}

time_t time (time_t* t)
{
    if (t != 0)
        *t = 123456;
    return 123456;
}
