// Times a program from its start to the first map of one of its own windows
// (a window whose _NET_WM_PID names the started process), then reads its
// resident memory a while later and ends it.
//
//   first_map [--rss-after MS] [--smaps FILE] [--timeout MS] [--keep] [--verbose]
//             -- PROGRAM [ARGS...]
//
// Prints one line:  map_ms cpu_ms rss_kB anon_kB file_kB
//   map_ms   CLOCK_MONOTONIC from just before the fork to the MapNotify
//   cpu_ms   processor time of all the program's threads up to the map
//            (/proc/PID/task/*/schedstat, first field)
//   rss_kB   VmRSS, RssAnon and RssFile of /proc/PID/status --rss-after ms
//   anon_kB  after the map (1000 by default; 0 reads nothing and prints -1)
//   file_kB
// Exit status 0, or 1 when no window was mapped before the timeout (10 s).
//
// How the map is seen: the root window's SubstructureNotify reports every
// new top-level window (CreateNotify) and every map of a direct child of the
// root. A reparenting window manager maps the client inside its frame, and
// that MapNotify goes to the frame, not to the root: so each new top-level
// window gets StructureNotify of its own, which reports its own map wherever
// it sits. The window manager maps a client only after it has read its
// MapRequest, so the selection is in place long before.
#ifndef _GNU_SOURCE
#define _GNU_SOURCE
#endif
#include <dirent.h>
#include <errno.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>
#include <xcb/xcb.h>

static double nowMs(void)
{
    struct timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return (double)ts.tv_sec * 1000.0 + (double)ts.tv_nsec / 1e6;
}

// Processor time of every thread of a process, in nanoseconds.
static double cpuNs(pid_t pid)
{
    char path[64];
    snprintf(path, sizeof path, "/proc/%d/task", (int)pid);
    DIR* tasks = opendir(path);
    if (!tasks)
        return -1;
    double total = 0;
    struct dirent* entry;
    while ((entry = readdir(tasks))) {
        if (entry->d_name[0] == '.')
            continue;
        char file[400];
        snprintf(file, sizeof file, "%s/%s/schedstat", path, entry->d_name);
        FILE* f = fopen(file, "r");
        if (!f)
            continue;
        unsigned long long ns = 0;
        if (fscanf(f, "%llu", &ns) == 1)
            total += (double)ns;
        fclose(f);
    }
    closedir(tasks);
    return total;
}

static long statusKb(pid_t pid, const char* field)
{
    char path[64];
    snprintf(path, sizeof path, "/proc/%d/status", (int)pid);
    FILE* f = fopen(path, "r");
    if (!f)
        return -1;
    char line[256];
    long value = -1;
    const size_t n = strlen(field);
    while (fgets(line, sizeof line, f)) {
        if (strncmp(line, field, n) == 0 && line[n] == ':') {
            value = strtol(line + n + 1, NULL, 10);
            break;
        }
    }
    fclose(f);
    return value;
}

static void copyFile(const char* from, const char* to)
{
    int in = open(from, O_RDONLY);
    int out = open(to, O_WRONLY | O_CREAT | O_TRUNC, 0644);
    char buffer[65536];
    ssize_t got;
    while (in >= 0 && out >= 0 && (got = read(in, buffer, sizeof buffer)) > 0)
        if (write(out, buffer, (size_t)got) != got)
            break;
    if (in >= 0)
        close(in);
    if (out >= 0)
        close(out);
}

static xcb_atom_t internAtom(xcb_connection_t* c, const char* name)
{
    xcb_intern_atom_reply_t* reply =
        xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, (uint16_t)strlen(name), name), NULL);
    xcb_atom_t atom = reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
    free(reply);
    return atom;
}

static long windowPid(xcb_connection_t* c, xcb_window_t w, xcb_atom_t netWmPid)
{
    xcb_get_property_reply_t* reply =
        xcb_get_property_reply(c, xcb_get_property(c, 0, w, netWmPid, XCB_ATOM_CARDINAL, 0, 1), NULL);
    long pid = -1;
    if (reply && reply->format == 32 && xcb_get_property_value_length(reply) >= 4)
        pid = (long)*(uint32_t*)xcb_get_property_value(reply);
    free(reply);
    return pid;
}

static void endChild(pid_t pid)
{
    kill(pid, SIGTERM);
    for (int i = 0; i < 200; ++i) {
        if (waitpid(pid, NULL, WNOHANG) == pid)
            return;
        usleep(10000);
    }
    kill(pid, SIGKILL);
    waitpid(pid, NULL, 0);
}

static void usage(void)
{
    fprintf(stderr, "usage: first_map [--rss-after MS] [--smaps FILE] [--timeout MS] [--keep] [--verbose] "
                    "-- PROGRAM [ARGS...]\n");
    exit(2);
}

int main(int argc, char** argv)
{
    int rssAfterMs = 1000, timeoutMs = 10000, keep = 0, verbose = 0;
    const char* smaps = NULL;
    int i = 1;
    for (; i < argc; ++i) {
        if (strcmp(argv[i], "--") == 0) {
            ++i;
            break;
        }
        if (strcmp(argv[i], "--rss-after") == 0 && i + 1 < argc)
            rssAfterMs = atoi(argv[++i]);
        else if (strcmp(argv[i], "--timeout") == 0 && i + 1 < argc)
            timeoutMs = atoi(argv[++i]);
        else if (strcmp(argv[i], "--smaps") == 0 && i + 1 < argc)
            smaps = argv[++i];
        else if (strcmp(argv[i], "--keep") == 0)
            keep = 1;
        else if (strcmp(argv[i], "--verbose") == 0)
            verbose = 1;
        else
            usage();
    }
    if (i >= argc)
        usage();

    // A busy X server now and then refuses a connection: try again briefly.
    xcb_connection_t* c = xcb_connect(NULL, NULL);
    for (int attempt = 0; attempt < 20 && xcb_connection_has_error(c); ++attempt) {
        xcb_disconnect(c);
        usleep(50000);
        c = xcb_connect(NULL, NULL);
    }
    if (xcb_connection_has_error(c)) {
        fprintf(stderr, "first_map: cannot open the X display\n");
        return 2;
    }
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
    const xcb_atom_t netWmPid = internAtom(c, "_NET_WM_PID");
    const uint32_t rootMask = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
    xcb_void_cookie_t selected = xcb_change_window_attributes_checked(c, root, XCB_CW_EVENT_MASK, &rootMask);
    free(xcb_request_check(c, selected)); // a round trip: the selection is in force from here

    const double start = nowMs();
    const pid_t child = fork();
    if (child < 0) {
        perror("first_map: fork");
        return 2;
    }
    if (child == 0) {
        if (!verbose) {
            int devnull = open("/dev/null", O_RDWR);
            dup2(devnull, 1);
            dup2(devnull, 2);
        }
        close(xcb_get_file_descriptor(c));
        execvp(argv[i], argv + i);
        _exit(127);
    }

    double mapped = -1, cpuAtMap = -1;
    const uint32_t windowMask = XCB_EVENT_MASK_STRUCTURE_NOTIFY;
    struct pollfd fd = { xcb_get_file_descriptor(c), POLLIN, 0 };
    while (mapped < 0 && nowMs() - start < timeoutMs) {
        xcb_generic_event_t* event;
        while (mapped < 0 && (event = xcb_poll_for_event(c))) {
            const double at = nowMs();
            switch (event->response_type & 0x7f) {
            case XCB_CREATE_NOTIFY: {
                const xcb_create_notify_event_t* create = (const xcb_create_notify_event_t*)event;
                if (create->parent == root)
                    xcb_change_window_attributes(c, create->window, XCB_CW_EVENT_MASK, &windowMask);
                xcb_flush(c);
                break;
            }
            case XCB_MAP_NOTIFY: {
                const xcb_map_notify_event_t* map = (const xcb_map_notify_event_t*)event;
                if (windowPid(c, map->window, netWmPid) == (long)child) {
                    mapped = at - start;
                    cpuAtMap = cpuNs(child);
                    if (verbose)
                        fprintf(stderr, "first_map: window 0x%x mapped\n", map->window);
                }
                break;
            }
            default:
                break; // errors of windows that went before they were watched
            }
            free(event);
        }
        if (mapped >= 0 || xcb_connection_has_error(c))
            break;
        int status;
        if (waitpid(child, &status, WNOHANG) == child) {
            fprintf(stderr, "first_map: %s ended before it showed a window\n", argv[i]);
            return 1;
        }
        poll(&fd, 1, 5);
    }
    if (mapped < 0) {
        fprintf(stderr, "first_map: no window of %s mapped within %d ms\n", argv[i], timeoutMs);
        endChild(child);
        return 1;
    }

    long rss = -1, anon = -1, file = -1;
    if (rssAfterMs > 0) {
        usleep((useconds_t)rssAfterMs * 1000);
        rss = statusKb(child, "VmRSS");
        anon = statusKb(child, "RssAnon");
        file = statusKb(child, "RssFile");
        if (smaps) {
            char path[64];
            snprintf(path, sizeof path, "/proc/%d/smaps", (int)child);
            copyFile(path, smaps);
        }
    }
    printf("%.2f %.2f %ld %ld %ld\n", mapped, cpuAtMap / 1e6, rss, anon, file);
    fflush(stdout);
    if (keep) {
        fprintf(stderr, "first_map: left running: pid %d\n", (int)child);
        return 0;
    }
    endChild(child);
    xcb_disconnect(c);
    return 0;
}
