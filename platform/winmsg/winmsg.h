/* Window messages between threads of one process.
 *
 * A message window is a queue owned by the thread that created it. Any thread may post to it
 * (never blocks) or send to it (blocks until the owner has run the handler). The owner runs
 * the handler for pending messages in PumpMessages, sent messages before posted ones.
 *
 * Thread safety: every function may be called from any thread, except PumpMessages, which only
 * the owner thread may call. A thread that waits in SendMessage keeps running the messages sent
 * to its own windows, so two threads sending to each other do not deadlock.
 */
#ifndef WINMSG_H
#define WINMSG_H

#include <stdint.h>

#if defined(WINMSG_BUILD)
#define WINMSG_API __attribute__((visibility("default")))
#else
#define WINMSG_API
#endif

#ifdef __cplusplus
extern "C" {
#endif

typedef uintptr_t HWND;
typedef uint32_t UINT;
typedef uintptr_t WPARAM;
typedef intptr_t LPARAM;
typedef intptr_t LRESULT;
typedef LRESULT (*WNDPROC)(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam, void *ctx);

#define WM_USER 0x0400u

/* Owned by the calling thread; 0 on failure. */
WINMSG_API HWND CreateMessageWindow(WNDPROC proc, void *ctx);
/* Wakes and releases every waiting sender (their SendMessage returns 0). */
WINMSG_API void DestroyMessageWindow(HWND hwnd);
/* 1 while the window exists, else 0. */
WINMSG_API int IsWindow(HWND hwnd);
/* Queues a message; never blocks; 0 when the window is gone. */
WINMSG_API int PostMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
/* Runs the handler on the owner thread and returns its result; from the owner thread the handler
 * is called directly; 0 at once for a window that is gone or is destroyed while the sender waits. */
WINMSG_API LRESULT SendMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
/* Owner thread only: waits up to timeoutMs (0 = don't wait, -1 = for ever) for the first message,
 * then runs what is pending, sent messages first. Returns how many messages it ran. */
WINMSG_API int PumpMessages(HWND hwnd, int timeoutMs);
/* A descriptor that is readable while messages are pending; -1 for a window that is gone. */
WINMSG_API int MessageWakeFd(HWND hwnd);

#ifdef __cplusplus
}
#endif

#endif
