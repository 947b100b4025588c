/* The device library's exported interface, shared by the library and its callers.
 *
 * A caller creates a device, gives it an identity and a link (a link type and a settings string),
 * connects it and then asks for a status, a reset of the device's files, a file to be sent or
 * fetched, or a single record to be sent. Every request that talks to a device over its link
 * (Dorn_Connect, Dorn_Disconnect, Dorn_GetStatus, Dorn_ResetFiles, Dorn_SendFile, Dorn_GetFile)
 * returns at once and runs on a worker thread of its own, which reports to the caller's window
 * (libwinmsg) with the message number given with that call:
 *
 *   connect     posted  wParam 1 connected, -2 link not opened            lParam device
 *   disconnect  posted  wParam 1 (only while the window exists)           lParam device
 *   status      posted  wParam 1 success, -4 failure                      lParam device
 *   reset       posted  wParam 1 success, -4 failure                      lParam device
 *   send file   sent    wParam address of FileProgress (1 per block, then 0 or -4)   lParam device
 *   fetch file  sent    wParam address of FileProgress (1 per block, -4 or -7, always a final 0)
 *   search      sent    wParam 1, lParam address of SearchAnswer; at the end wParam 0, lParam 0
 *   enumeration posted  wParam 1, lParam device for every device; then wParam 0, lParam 0
 *
 * File notices: the send and fetch workers deliver each block's progress by a sent message and wait
 * inside it until the caller's handler has returned; only then do they exchange the next block, and
 * the file's last notice is sent and waited for the same way. Each worker keeps one FileProgress
 * record for its whole run: its address is the wParam of every notice of that file, and it is valid
 * (and does not change) only while the handler of a notice runs. A handler that runs a message loop
 * of its own (a modal box) may get the window's other messages there, sent ones from other threads
 * included, but never another notice of the same file: its worker still waits for that handler. So a
 * handler that closes the link (Dorn_Connect) or destroys the device stops the file before its next
 * block, and the caller's own posted messages are handled between two notices.
 *
 * Thread safety: every function may be called from any thread. Requests on one device run one
 * after another, in the order in which they were requested. Dorn_SendPLU runs in the caller's
 * thread and is refused (-4) while a request of the same device is pending or running; a request
 * has ended for it once its last notice has been received (the posted one, or the last sent file
 * notice: the request gives up the device as that notice is queued).
 *
 * Waiting: no function waits for a device's requests except the destroy (below). Dorn_Setup,
 * Dorn_Connect and Dorn_GetLastFileMask return at once also while a file request of the device runs
 * or waits, so they may be called from a handler of that device's own notices. Calls that talk to a
 * scale on the caller's thread wait for that exchange only, within its time-outs: Dorn_SendPLU (five
 * tries of one second at most), Dorn_IsDeviceConnected and Dorn_LookupLANDevice (their time-out).
 *
 * Lifetime rule: destroying a device stops its requests and waits for them at most 2 seconds; a
 * notice of the device that still waits for a window is withdrawn (its worker is released), so the
 * destroy may come from the window's own thread and nothing of the device is reported after it.
 * Only a worker inside a handler that runs at that moment is waited for (that bound, then the device
 * is left to it); from within a handler of the device's own notice, the destroy therefore returns
 * after the bound. Unloading the library ends every device and search in the same way, within one
 * such bound, also when the caller never pumps or destroys its windows again.
 */
#ifndef DORNI_H
#define DORNI_H

#include <stddef.h>
#include <stdint.h>

#include "winmsg/winmsg.h"

#define DORNI_API __attribute__((visibility("default")))

#ifdef __cplusplus
extern "C" {
#endif

/* Opaque device handle, made by Dorn_CreateDevice. */
typedef void *DORN_DEVICE;

/* One-byte Boolean (nonzero = true). */
typedef uint8_t DORN_BOOL;

/* Result codes (DornResult). */
enum {
    DORN_SUCCESS = 1,            /* success, in notifications; result of Dorn_EnumCreated */
    DORN_OK = 0,                 /* done, or the request was started */
    DORN_E_ARGUMENT = -1,        /* null device, bad argument, window gone, link settings refused */
    DORN_E_OPEN = -2,            /* link not opened, or search not started */
    DORN_E_NOT_CONNECTED = -3,   /* device not connected, or no answer to a poll */
    DORN_E_EXCHANGE = -4,        /* the exchange with the device failed or was refused */
    DORN_E_LOCAL_FILE = -5,      /* local file could not be opened (send) or created (fetch) */
    DORN_E_NO_FILE = -7,         /* the device has no such file (fetch) */
    DORN_E_POLL_OPEN = -21,      /* Dorn_LookupLANDevice: poll link not opened */
    DORN_E_POLL_NO_ANSWER = -22, /* Dorn_LookupLANDevice: no device answered */
    DORN_E_STATUS_OPEN = -31,    /* Dorn_LookupLANDevice: status link not opened */
    DORN_E_STATUS_FAILED = -32,  /* Dorn_LookupLANDevice: status query failed */
    DORN_E_INTERNAL = -999       /* exit code of a worker ended by an internal failure; never sent */
};

/* The record of a file notification: one per transfer, the same address in every notice of a file;
 * valid only while the handler of that sent message runs. */
typedef struct FileProgress {
    int32_t nResult;      /* 1 block done, 0 file finished, -4 exchange failed, -7 no such file */
    const char *Filename; /* the library's copy of the caller's local path */
    uint8_t FileType;     /* the file type given by the caller */
    uint8_t Reserved;     /* not set */
    uint16_t nTotalCount; /* number of blocks of the file */
    uint16_t nCurrentNum; /* number of the block just handled, from 1 */
} FileProgress;

/* One answer of a search; valid only while the handler of that sent message runs. */
typedef struct SearchAnswer {
    const char *Address;    /* the answering device's IPv4 address, dotted */
    uint16_t ResIdWord;     /* identification bytes 0-1, as received */
    uint8_t ResIdBlock[20]; /* identification bytes 2-21 */
    uint8_t Reserved[2];    /* not set */
    uint32_t ResIdDword;    /* identification bytes 22-25, as received */
} SearchAnswer;

/* The record that Dorn_LookupLANDevice fills; owned by the caller; 160 bytes. */
typedef struct LANDeviceInfo {
    char Address[128]; /* dotted IPv4 address, NUL-padded, NUL at offset 127 */
    uint16_t ResIdWord;
    uint8_t ResIdBlock[20];
    uint8_t Reserved[2]; /* not written */
    uint32_t ResIdDword;
    uint32_t FileMask; /* the device's file-status mask */
} LANDeviceInfo;

#ifdef __cplusplus
static_assert(sizeof(LANDeviceInfo) == 160, "LANDeviceInfo is a 160-byte record");
static_assert(offsetof(LANDeviceInfo, ResIdWord) == 128 && offsetof(LANDeviceInfo, ResIdBlock) == 130 &&
                  offsetof(LANDeviceInfo, ResIdDword) == 152 && offsetof(LANDeviceInfo, FileMask) == 156,
              "LANDeviceInfo layout");
static_assert(sizeof(DORN_BOOL) == 1, "Booleans are one byte");
#else
_Static_assert(sizeof(LANDeviceInfo) == 160, "LANDeviceInfo is a 160-byte record");
#endif

/* Set-up: the log file path; null or empty switches logging off (the library starts with it off). */
DORNI_API void Dorn_LogSetup(const char *path);

/* Device life cycle. Destroying waits for the device's pending requests; a null handle does nothing. */
DORNI_API DORN_DEVICE Dorn_CreateDevice(void);
DORNI_API void Dorn_DestroyDevice(DORN_DEVICE device);
DORNI_API void Dorn_DestoryDevice(DORN_DEVICE device); /* the same, under its second name */

/* Identity, kept for the caller; the library never reads it. */
DORNI_API void Dorn_SetID(DORN_DEVICE device, const char *idText, int32_t idNumber);
DORNI_API const char *Dorn_GetIDUserString(DORN_DEVICE device);
DORNI_API int32_t Dorn_GetIDUserParam(DORN_DEVICE device);

/* Link settings: "LAN:TCP", "LAN:UDP" or "SERIAL" and its settings string; checked at Dorn_Connect,
 * which makes the link from the settings it finds then (its worker opens it in the device's turn).
 * Returned texts stay valid until the next Dorn_SetID / Dorn_Setup on the device or its destruction. */
DORNI_API int32_t Dorn_Setup(DORN_DEVICE device, const char *linkType, const char *settings);
DORNI_API const char *Dorn_GetConnectionType(DORN_DEVICE device);
DORNI_API const char *Dorn_GetConnectionSettings(DORN_DEVICE device);

/* Connect and disconnect. */
DORNI_API int32_t Dorn_Connect(DORN_DEVICE device, HWND window, UINT message);
DORNI_API int32_t Dorn_Disconnect(DORN_DEVICE device, HWND window, UINT message);
DORNI_API DORN_BOOL Dorn_IsConnected(DORN_DEVICE device);

/* Status and reset of the device's files. The getter gives the mask of the last status or reset
 * answer as it stands (-1: none yet, or that request failed); it never waits for a request. */
DORNI_API int32_t Dorn_GetStatus(DORN_DEVICE device, HWND window, UINT message);
DORNI_API int32_t Dorn_GetLastFileMask(DORN_DEVICE device);
DORNI_API int32_t Dorn_ResetFiles(DORN_DEVICE device, uint32_t mask, HWND window, UINT message);
/* True while a request of the device is pending or running; never waits. */
DORNI_API DORN_BOOL Dorn_IsBusy(DORN_DEVICE device);

/* File transfer by local path. A file must have fewer than 65,536 blocks of 1,024 bytes. The path
 * must name a regular file (a fetch creates it); anything else gives -5 at once. */
DORNI_API int32_t Dorn_SendFile(DORN_DEVICE device, const char *path, uint8_t fileType, HWND window,
                                UINT message);
DORNI_API int32_t Dorn_GetFile(DORN_DEVICE device, const char *path, uint8_t fileType, HWND window,
                               UINT message);

/* One record of file type 101, synchronous: 0 accepted, -1 bad data or length above 1,024,
 * -3 not connected, -4 refused, failed, or a request of the device is pending. */
DORNI_API int32_t Dorn_SendPLU(DORN_DEVICE device, const void *data, uint32_t length);

/* Search, direct poll and LAN look-up; no device involved. */
DORNI_API int32_t Dorn_Search(const char *linkType, const char *settings, HWND window, UINT message);
DORNI_API int32_t Dorn_IsDeviceConnected(const char *linkType, const char *settings, uint32_t timeoutMs);
DORNI_API int32_t Dorn_LookupLANDevice(uint32_t timeoutMs, uint16_t udpPort, uint16_t tcpPort,
                                       LANDeviceInfo *info);

/* Posts (message, 1, device) for every device alive, then (message, 0, 0); 1, or -1 for no window. */
DORNI_API int32_t Dorn_EnumCreated(HWND window, UINT message);

/* The machine's COM and LPT port names, sorted (COM2: before COM10:), in one block owned by the
 * library that stays valid until the next call. Returns the count; 0 = none. Not for two threads
 * at once. */
DORNI_API int32_t EnumPrintablePorts(char ***ports);

#ifdef __cplusplus
}
#endif

#endif
