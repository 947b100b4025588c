/* Window messages between threads of one process.
 *
 * A message window is a queue owned by the thread that created it. Any thread may post to it
 * (never blocks) or send to it (blocks until the owner has run the handler). The owner runs
 * the handler for pending messages in PumpMessages, sent messages before posted ones.
 *
 * Thread safety: every function may be called from any thread, except PumpMessages, which only
 * the owner thread may call. A thread that waits in SendMessage keeps running the messages sent
 * to its own windows, so two threads sending to each other do not deadlock.
 *
 * Cancellable sends: a sent message may carry a key (any nonzero number the sender chooses, such
 * as the address of an object that stays alive while it sends). CancelSentMessages withdraws the
 * messages of a key that the owner has not begun to run and releases their senders; a message whose
 * handler runs is waited for as usual.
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

/* SendMessage in two steps. BeginSendMessage queues the message (also from the owner thread, which
 * then runs it in its next pump or in FinishSendMessage) and returns at once: a nonzero handle for
 * FinishSendMessage, or 0 when the window is gone or the key is cancelled (nothing was queued).
 * FinishSendMessage waits like SendMessage until the handler has run (or the message was withdrawn)
 * and returns its result (0 for a withdrawn one, and for the handle 0); it must be called exactly
 * once for every nonzero handle, by the thread that waits. key 0: the message cannot be cancelled. */
WINMSG_API uintptr_t BeginSendMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam, uintptr_t key);
WINMSG_API LRESULT FinishSendMessage(uintptr_t sent);
/* Withdraws every queued message of the key that no owner has begun to run (their senders get 0 at
 * once) and refuses later BeginSendMessage calls with the key, until ReleaseSentMessageKey. Returns
 * how many messages it withdrew. Key 0 does nothing. */
WINMSG_API int CancelSentMessages(uintptr_t key);
/* Forgets a cancelled key, so that it may be used again. */
WINMSG_API void ReleaseSentMessageKey(uintptr_t key);

#ifdef __cplusplus
}
#endif

#endif
