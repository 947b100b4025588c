// The exported functions. Every one of them catches whatever the library's classes raise and turns
// it into its failure value; nothing escapes to the caller.
#include "dorn/dorni.h"

#include "broadcast.h"
#include "cntptr.h"
#include "dornclass.h"
#include "dornthreads.h"
#include "enumpp.h"
#include "memprobe.h"
#include "protocol.h"

#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

using dorn::CDevice;

namespace {

CDevice *Dev(DORN_DEVICE handle) {
    return static_cast<CDevice *>(handle);
}

constexpr std::size_t kTypeProbe = 64;
constexpr std::size_t kSettingsProbe = 256;

// Checks a file's size before a worker is started for it: block numbers are 16-bit.
bool FitsInBlocks(std::FILE *f) {
    if (fseeko(f, 0, SEEK_END) != 0)
        return true;
    off_t size = ftello(f);
    fseeko(f, 0, SEEK_SET);
    uint64_t blocks = (static_cast<uint64_t>(size) + dorn::kMaxBlockData - 1) / dorn::kMaxBlockData;
    return size < 0 || blocks <= dorn::kMaxFileBlocks;
}

// Opens a local file of a transfer. The open never waits (a named pipe without a writer, a device
// that waits for its line), and only a regular file is taken: anything else has no bytes to send or
// would swallow the fetched ones. A fetch target is emptied only once it is known to be a file.
std::FILE *OpenLocalFile(const char *path, bool forFetch) {
    int flags = (forFetch ? O_RDWR | O_CREAT : O_RDONLY) | O_NONBLOCK | O_NOCTTY | O_CLOEXEC;
    int fd = ::open(path, flags, 0666);
    if (fd < 0)
        return nullptr;
    struct stat info {};
    if (fstat(fd, &info) != 0 || !S_ISREG(info.st_mode) || (forFetch && ftruncate(fd, 0) != 0) ||
        fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK) != 0) {
        ::close(fd);
        return nullptr;
    }
    std::FILE *f = fdopen(fd, forFetch ? "w+b" : "rb");
    if (!f)
        ::close(fd);
    return f;
}

} // namespace

extern "C" {

DORN_DEVICE Dorn_CreateDevice(void) {
    try {
        auto *device = new CDevice();
        dorn::DeviceList::Instance().Add(device);
        return device;
    } catch (...) {
        return nullptr;
    }
}

void Dorn_DestroyDevice(DORN_DEVICE device) {
    if (!device)
        return;
    try {
        dorn::DestroyDevice(Dev(device));
    } catch (...) {
    }
}

void Dorn_DestoryDevice(DORN_DEVICE device) {
    Dorn_DestroyDevice(device);
}

void Dorn_SetID(DORN_DEVICE device, const char *idText, int32_t idNumber) {
    if (!device)
        return;
    try {
        Dev(device)->SetID(idText, idNumber);
    } catch (...) {
    }
}

const char *Dorn_GetIDUserString(DORN_DEVICE device) {
    return device ? Dev(device)->IDText() : nullptr;
}

int32_t Dorn_GetIDUserParam(DORN_DEVICE device) {
    return device ? Dev(device)->IDNumber() : 0;
}

int32_t Dorn_Setup(DORN_DEVICE device, const char *linkType, const char *settings) {
    if (!device)
        return DORN_E_ARGUMENT;
    try {
        if (!dorn::IsReadableText(linkType, kTypeProbe) || !dorn::IsReadableText(settings, kSettingsProbe))
            return DORN_E_ARGUMENT;
        // Under the device's short text lock only: a request running or waiting on the device holds
        // up nobody here.
        Dev(device)->SetLink(linkType, settings);
        return DORN_OK;
    } catch (...) {
        return DORN_E_ARGUMENT;
    }
}

const char *Dorn_GetConnectionType(DORN_DEVICE device) {
    return device ? Dev(device)->LinkType() : nullptr;
}

const char *Dorn_GetConnectionSettings(DORN_DEVICE device) {
    return device ? Dev(device)->Settings() : nullptr;
}

int32_t Dorn_Connect(DORN_DEVICE device, HWND window, UINT message) {
    if (!device || !IsWindow(window))
        return DORN_E_ARGUMENT;
    try {
        CDevice *d = Dev(device);
        // Closing first makes a request still running on the old link fail at once instead of being
        // waited for.
        d->CloseLink();
        // The link is made from the settings now, so that settings it does not accept are refused
        // here; the worker puts it in place when its turn comes. Nothing here waits for the device.
        std::string type, settings;
        d->CopyLink(type, settings);
        std::unique_ptr<dorn::CPort> port = dorn::CConnector::MakePort(type, settings);
        if (!port)
            return DORN_E_ARGUMENT;
        dorn::TurnQueue::Ticket ticket;
        if (!d->Turns().Take(ticket))
            return DORN_E_ARGUMENT;
        return dorn::StartConnect(*d, window, message, ticket, std::move(port));
    } catch (...) {
        return DORN_E_ARGUMENT;
    }
}

int32_t Dorn_Disconnect(DORN_DEVICE device, HWND window, UINT message) {
    if (!device || !IsWindow(window))
        return DORN_E_ARGUMENT;
    try {
        return dorn::StartDisconnect(*Dev(device), window, message);
    } catch (...) {
        return DORN_E_ARGUMENT;
    }
}

DORN_BOOL Dorn_IsConnected(DORN_DEVICE device) {
    return device && Dev(device)->IsConnected() ? 1 : 0;
}

int32_t Dorn_GetStatus(DORN_DEVICE device, HWND window, UINT message) {
    if (!device)
        return DORN_E_ARGUMENT;
    try {
        if (!Dev(device)->IsConnected())
            return DORN_E_NOT_CONNECTED;
        return dorn::StartGetStatus(*Dev(device), window, message);
    } catch (...) {
        return DORN_E_ARGUMENT;
    }
}

int32_t Dorn_GetLastFileMask(DORN_DEVICE device) {
    // The mask of the last status or reset answer, read as it stands: no turn, no wait.
    return device ? Dev(device)->FileMask() : -1;
}

int32_t Dorn_ResetFiles(DORN_DEVICE device, uint32_t mask, HWND window, UINT message) {
    if (!device)
        return DORN_E_ARGUMENT;
    try {
        if (!Dev(device)->IsConnected())
            return DORN_E_NOT_CONNECTED;
        return dorn::StartResetFiles(*Dev(device), static_cast<uint16_t>(mask & 0xFFFFu), window, message);
    } catch (...) {
        return DORN_E_ARGUMENT;
    }
}

DORN_BOOL Dorn_IsBusy(DORN_DEVICE device) {
    if (!device)
        return 0;
    try {
        return Dev(device)->Turns().Busy() ? 1 : 0;
    } catch (...) {
        return 0;
    }
}

int32_t Dorn_SendFile(DORN_DEVICE device, const char *path, uint8_t fileType, HWND window, UINT message) {
    if (!device)
        return DORN_E_ARGUMENT;
    try {
        if (!Dev(device)->IsConnected())
            return DORN_E_NOT_CONNECTED;
        if (!dorn::IsReadableText(path, 4096))
            return DORN_E_LOCAL_FILE;
        std::FILE *f = OpenLocalFile(path, false);
        if (!f)
            return DORN_E_LOCAL_FILE;
        if (!FitsInBlocks(f)) {
            std::fclose(f);
            return DORN_E_ARGUMENT;
        }
        return dorn::StartSendFile(*Dev(device), f, path, fileType, window, message);
    } catch (...) {
        return DORN_E_ARGUMENT;
    }
}

int32_t Dorn_GetFile(DORN_DEVICE device, const char *path, uint8_t fileType, HWND window, UINT message) {
    if (!device)
        return DORN_E_ARGUMENT;
    try {
        if (!Dev(device)->IsConnected())
            return DORN_E_NOT_CONNECTED;
        if (!dorn::IsReadableText(path, 4096))
            return DORN_E_LOCAL_FILE;
        std::FILE *f = OpenLocalFile(path, true);
        if (!f)
            return DORN_E_LOCAL_FILE;
        return dorn::StartGetFile(*Dev(device), f, path, fileType, window, message);
    } catch (...) {
        return DORN_E_ARGUMENT;
    }
}

int32_t Dorn_SendPLU(DORN_DEVICE device, const void *data, uint32_t length) {
    if (!device)
        return DORN_E_ARGUMENT;
    try {
        if (length > dorn::kMaxBlockData || !dorn::IsReadable(data, length))
            return DORN_E_ARGUMENT;
        CDevice *d = Dev(device);
        if (!d->IsConnected())
            return DORN_E_NOT_CONNECTED;
        // The record must not share the link with a request of the device: it runs only when no
        // request is pending or running. Waiting instead could deadlock a caller that sends from
        // a handler of that device's own progress messages.
        dorn::TurnQueue::Ticket ticket;
        if (!d->Turns().TryTakeTurn(ticket))
            return DORN_E_EXCHANGE;
        struct End {
            dorn::TurnQueue &q;
            dorn::TurnQueue::Ticket t;
            ~End() { q.End(t); }
        } end{d->Turns(), ticket};
        dorn::FileBlockHeader header;
        header.FileType = 101;
        header.Nums = 1;
        header.CurNum = 1;
        header.DataLen = static_cast<uint16_t>(length);
        uint8_t block[dorn::kMaxBlockData] = {};
        if (length)
            std::memcpy(block, data, length);
        int accepted = 0;
        dorn::FileBlockRef answer;
        if (dorn::CmdTCPDFile(&d->Connector(), &header, block, &accepted, &answer) == 1 && accepted == 1)
            return DORN_OK;
        return DORN_E_EXCHANGE;
    } catch (...) {
        return DORN_E_ARGUMENT;
    }
}

int32_t Dorn_Search(const char *linkType, const char *settings, HWND window, UINT message) {
    if (!IsWindow(window))
        return DORN_E_ARGUMENT;
    try {
        if (!dorn::IsReadableText(linkType, kTypeProbe) || !dorn::IsReadableText(settings, kSettingsProbe))
            return DORN_E_OPEN;
        dorn::SearchTarget *target = dorn::NewSearch(window, message);
        if (!target)
            return DORN_E_OPEN;
        if (dorn::BroadcastDevices(linkType, settings, dorn::SearchCallback, target) != 1) {
            dorn::DropSearch(target);
            return DORN_E_OPEN;
        }
        return DORN_OK;
    } catch (...) {
        return DORN_E_OPEN;
    }
}

int32_t Dorn_IsDeviceConnected(const char *linkType, const char *settings, uint32_t timeoutMs) {
    try {
        if (!dorn::IsReadableText(linkType, kTypeProbe) || !dorn::IsReadableText(settings, kSettingsProbe))
            return DORN_E_ARGUMENT;
        std::string address;
        uint8_t payload[dorn::kResIdSize];
        return dorn::CmdUDPPoll(linkType, settings, timeoutMs, address, payload);
    } catch (...) {
        return DORN_E_ARGUMENT;
    }
}

int32_t Dorn_LookupLANDevice(uint32_t timeoutMs, uint16_t udpPort, uint16_t tcpPort, LANDeviceInfo *info) {
    try {
        if (!dorn::IsWritable(info, sizeof *info))
            return DORN_E_ARGUMENT;
        std::string address;
        uint8_t payload[dorn::kResIdSize];
        int poll =
            dorn::CmdUDPPoll("LAN:UDP", "BROADCAST:" + std::to_string(udpPort), timeoutMs, address, payload);
        if (poll == -2)
            return DORN_E_POLL_OPEN;
        if (poll == -3)
            return DORN_E_POLL_NO_ANSWER;
        if (poll != 0)
            return poll;
        std::memset(info->Address, 0, sizeof info->Address);
        std::strncpy(info->Address, address.c_str(), sizeof info->Address - 1);
        std::memcpy(&info->ResIdWord, payload, 2);
        std::memcpy(info->ResIdBlock, payload + 2, 20);
        std::memcpy(&info->ResIdDword, payload + 22, 4);

        dorn::CConnector connector;
        connector.Create("LAN:TCP", "CONNECT:" + address + ":" + std::to_string(tcpPort));
        if (connector.Open() != 1)
            return DORN_E_STATUS_OPEN;
        uint32_t mask = 0;
        int ok = dorn::CmdTCPGetStatus(&connector, &mask);
        connector.ClosePort();
        if (ok != 1)
            return DORN_E_STATUS_FAILED;
        info->FileMask = mask;
        return DORN_OK;
    } catch (...) {
        return DORN_E_ARGUMENT;
    }
}

int32_t Dorn_EnumCreated(HWND window, UINT message) {
    if (!IsWindow(window))
        return DORN_E_ARGUMENT;
    try {
        dorn::DeviceList::Instance().ForEach([&](CDevice *d) {
            PostMessage(window, message, DORN_SUCCESS, reinterpret_cast<LPARAM>(static_cast<DORN_DEVICE>(d)));
        });
        PostMessage(window, message, 0, 0);
        return DORN_SUCCESS;
    } catch (...) {
        return DORN_E_ARGUMENT;
    }
}

int32_t EnumPrintablePorts(char ***ports) {
    try {
        if (!dorn::IsWritable(ports, sizeof *ports))
            return 0;
        return dorn::EnumPrintablePorts(ports);
    } catch (...) {
        return 0;
    }
}

} // extern "C"
