/* chartplay.exe for Windows: a stand-in for a Windows chart player, run
 * through Wine by the end-to-end tests.
 *
 *   chartplay.exe -q
 *       Closes the "PLAY ..." windows of other instances (WM_CLOSE) and
 *       returns once they are gone (at most 3 s).
 *   chartplay.exe -p -s <-a+|-a-> <-w+|-w-> [-t MS] <chart path>
 *       Opens the chart (the last argument) and shows a window titled
 *       "PLAY <file name of the chart>" for MS milliseconds: -t, else
 *       CHARTPLAY_SECONDS (seconds, decimals allowed), else 2 s.
 *
 * Event log (CHARTPLAY_LOG, a Unix or Windows path), one line per event in
 * UTF-8 as the Linux stand-in writes it: "<ms> <pid> <event> [<detail>]",
 * with a backslash written as "\\" and a line break as "\n":
 *
 *   start <working folder>         every run
 *   args [<arg 1>] [<arg 2>] ...   every run: each argument in brackets
 *   opened <chart path>            the chart could be opened for reading
 *   missing <chart path> <error>   ... it could not (Windows error code)
 *   shown <window title>           the PLAY window is on the screen
 *   end finished | end closed      the song played out | its window was closed
 *   quit-ok <windows> | quit-none  what -q found to close
 *
 * Build: x86_64-w64-mingw32-gcc -municode -mwindows -o chartplay.exe winplay.c
 */

#define WIN32_LEAN_AND_MEAN
#include <windows.h>
#include <shellapi.h>
#include <stdlib.h>
#include <wchar.h>

static const wchar_t WindowClass[] = L"SongrackWinplay";
static int g_ended;

static void appendUtf8(char** out, size_t* used, size_t* size, const wchar_t* text, int escape)
{
    int need = WideCharToMultiByte(CP_UTF8, 0, text, -1, NULL, 0, NULL, NULL);
    char* utf8 = malloc(need > 0 ? (size_t)need : 1);
    if (!utf8)
        return;
    utf8[0] = 0;
    WideCharToMultiByte(CP_UTF8, 0, text, -1, utf8, need, NULL, NULL);
    for (const char* c = utf8; *c; ++c) {
        if (*used + 3 > *size) {
            *size = *size * 2 + 64;
            *out = realloc(*out, *size);
        }
        if (escape && (*c == '\\' || *c == '\n' || *c == '\r')) {
            (*out)[(*used)++] = '\\';
            (*out)[(*used)++] = *c == '\\' ? '\\' : *c == '\n' ? 'n' : 'r';
        } else {
            (*out)[(*used)++] = *c;
        }
    }
    free(utf8);
}

/* One event, written with a single append so lines of several players never mix. */
static void logEvent(const wchar_t* event, const wchar_t* detail)
{
    wchar_t path[32768];
    DWORD n = GetEnvironmentVariableW(L"CHARTPLAY_LOG", path + 2, 32000);
    if (n == 0 || n >= 32000)
        return;
    const wchar_t* name = path + 2;
    if (path[2] == L'/') { /* a Unix path: the root of Unix paths is Z: */
        path[0] = L'Z';
        path[1] = L':';
        name = path;
    }
    HANDLE file = CreateFileW(name, FILE_APPEND_DATA, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, NULL,
                              OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, NULL);
    if (file == INVALID_HANDLE_VALUE)
        return;
    LARGE_INTEGER count, frequency;
    QueryPerformanceCounter(&count);
    QueryPerformanceFrequency(&frequency);
    wchar_t head[64];
    _snwprintf(head, 64, L"%.3f %lu ", (double)count.QuadPart * 1000.0 / (double)frequency.QuadPart,
               (unsigned long)GetCurrentProcessId());
    head[63] = 0;
    size_t size = 256, used = 0;
    char* line = malloc(size);
    if (!line) {
        CloseHandle(file);
        return;
    }
    appendUtf8(&line, &used, &size, head, 0);
    appendUtf8(&line, &used, &size, event, 0);
    if (detail && *detail) {
        appendUtf8(&line, &used, &size, L" ", 0);
        appendUtf8(&line, &used, &size, detail, 1);
    }
    appendUtf8(&line, &used, &size, L"\n", 0);
    DWORD written;
    WriteFile(file, line, (DWORD)used, &written, NULL);
    free(line);
    CloseHandle(file);
}

static void logArguments(int argc, wchar_t** argv)
{
    size_t length = 1;
    for (int i = 1; i < argc; ++i)
        length += wcslen(argv[i]) + 3;
    wchar_t* text = calloc(length, sizeof(wchar_t));
    if (!text)
        return;
    for (int i = 1; i < argc; ++i) {
        if (i > 1)
            wcscat(text, L" ");
        wcscat(text, L"[");
        wcscat(text, argv[i]);
        wcscat(text, L"]");
    }
    logEvent(L"args", text);
    free(text);
}

static BOOL isPlayWindow(HWND window)
{
    wchar_t title[8];
    if (GetWindowTextW(window, title, 8) < 5)
        return FALSE;
    return wcsncmp(title, L"PLAY ", 5) == 0;
}

struct Found {
    HWND windows[64];
    int count;
};

static BOOL CALLBACK collectOthers(HWND window, LPARAM data)
{
    struct Found* found = (struct Found*)data;
    DWORD pid = 0;
    GetWindowThreadProcessId(window, &pid);
    if (pid != GetCurrentProcessId() && isPlayWindow(window) && found->count < 64)
        found->windows[found->count++] = window;
    return TRUE;
}

static int runQuit(void)
{
    struct Found found = {{0}, 0};
    EnumWindows(collectOthers, (LPARAM)&found);
    if (found.count == 0) {
        logEvent(L"quit-none", NULL);
        return 0;
    }
    for (int i = 0; i < found.count; ++i)
        PostMessageW(found.windows[i], WM_CLOSE, 0, 0);
    /* Return once they are gone: whoever waits for this command relies on it. */
    for (int waited = 0; waited < 3000; waited += 20) {
        int open = 0;
        for (int i = 0; i < found.count; ++i)
            open += IsWindow(found.windows[i]) ? 1 : 0;
        if (!open)
            break;
        Sleep(20);
    }
    wchar_t count[16];
    _snwprintf(count, 16, L"%d", found.count);
    count[15] = 0;
    logEvent(L"quit-ok", count);
    return 0;
}

/* The song ends once, however it ends: its time is up, or the window is closed. */
static void endSong(HWND window, const wchar_t* how)
{
    if (!g_ended) {
        g_ended = 1;
        logEvent(L"end", how);
    }
    DestroyWindow(window);
}

static LRESULT CALLBACK windowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_TIMER:
        KillTimer(window, 1);
        endSong(window, L"finished");
        return 0;
    case WM_CLOSE:
        endSong(window, L"closed");
        return 0;
    case WM_DESTROY:
        PostQuitMessage(0);
        return 0;
    }
    return DefWindowProcW(window, message, wParam, lParam);
}

static int playMilliseconds(int argc, wchar_t** argv)
{
    for (int i = 1; i + 2 < argc; ++i)
        if (wcscmp(argv[i], L"-t") == 0)
            return _wtoi(argv[i + 1]);
    wchar_t seconds[64];
    DWORD n = GetEnvironmentVariableW(L"CHARTPLAY_SECONDS", seconds, 64);
    if (n > 0 && n < 64)
        return (int)(wcstod(seconds, NULL) * 1000.0);
    return 2000;
}

static int runPlay(HINSTANCE instance, int argc, wchar_t** argv)
{
    const wchar_t* chart = argv[argc - 1];
    HANDLE file = CreateFileW(chart, GENERIC_READ, FILE_SHARE_READ, NULL, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, NULL);
    if (file != INVALID_HANDLE_VALUE) {
        CloseHandle(file);
        logEvent(L"opened", chart);
    } else {
        size_t length = wcslen(chart) + 16;
        wchar_t* detail = calloc(length, sizeof(wchar_t));
        if (detail) {
            _snwprintf(detail, length, L"%ls %lu", chart, (unsigned long)GetLastError());
            logEvent(L"missing", detail);
            free(detail);
        }
    }

    const wchar_t* name = chart;
    for (const wchar_t* c = chart; *c; ++c)
        if (*c == L'\\' || *c == L'/')
            name = c + 1;
    size_t titleLength = wcslen(name) + 6;
    wchar_t* title = calloc(titleLength, sizeof(wchar_t));
    if (!title)
        return 1;
    wcscpy(title, L"PLAY ");
    wcscat(title, name);

    WNDCLASSW wc = {0};
    wc.lpfnWndProc = windowProc;
    wc.hInstance = instance;
    wc.lpszClassName = WindowClass;
    wc.hbrBackground = (HBRUSH)(COLOR_WINDOW + 1);
    wc.hCursor = LoadCursor(NULL, IDC_ARROW);
    RegisterClassW(&wc);
    HWND window = CreateWindowExW(0, WindowClass, title, WS_OVERLAPPEDWINDOW, CW_USEDEFAULT, CW_USEDEFAULT, 320, 120,
                                  NULL, NULL, instance, NULL);
    if (!window) {
        logEvent(L"error", L"cannot create the window");
        return 1;
    }
    ShowWindow(window, SW_SHOWNORMAL);
    UpdateWindow(window);
    logEvent(L"shown", title);
    free(title);
    SetTimer(window, 1, (UINT)playMilliseconds(argc, argv), NULL);

    MSG message;
    while (GetMessageW(&message, NULL, 0, 0) > 0) {
        TranslateMessage(&message);
        DispatchMessageW(&message);
    }
    return 0;
}

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE previous, PWSTR commandLine, int show)
{
    (void)previous;
    (void)commandLine;
    (void)show;
    int argc = 0;
    wchar_t** argv = CommandLineToArgvW(GetCommandLineW(), &argc);
    if (!argv)
        return 2;
    wchar_t folder[32768];
    DWORD n = GetCurrentDirectoryW(32768, folder);
    logEvent(L"start", n > 0 && n < 32768 ? folder : L"?");
    logArguments(argc, argv);

    int status = 2;
    if (argc == 2 && wcscmp(argv[1], L"-q") == 0)
        status = runQuit();
    else if (argc >= 3 && wcscmp(argv[1], L"-p") == 0)
        status = runPlay(instance, argc, argv);
    else
        logEvent(L"error", L"usage: chartplay.exe -q | chartplay.exe -p -s -a+|-a- -w+|-w- [-t MS] CHART");
    LocalFree(argv);
    return status;
}
