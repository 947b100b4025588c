// A recording stand-in for the device library: every call is logged, and its reports reach the
// window the way the library's do (connect/disconnect/reset posted, file progress sent from a
// thread of its own, with the FileProgress record on that thread's stack).
#pragma once

#include "engine/unitDornExchange.h"

#include <atomic>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace enginetest {

class FakeDorn : public engine::DornApi {
public:
    // Script: what a fetch or send of a file type reports, block results then the final one.
    struct FileScript {
        std::vector<int> results{1, 0}; // nResult of each report, in order
        uint16_t totalCount = 0;        // nTotalCount of every report; 0: the number of block reports
    };
    std::function<FileScript(uint8_t type, bool get)> files = [](uint8_t, bool) { return FileScript{}; };
    int connectResult = 1; // wParam of WMDornConnected; 0 = never reported
    int resetReport = 1;   // wParam of the reset's report; 0 = never reported
    bool reportDisconnect = true;
    int32_t setupEmptyResult = -1;
    std::vector<std::string> log;

    ~FakeDorn() override { Join(); }
    void Join() {
        for (auto &t : threads_)
            if (t.joinable())
                t.join();
        threads_.clear();
    }
    int Count(const std::string &prefix) const {
        int n = 0;
        for (const auto &l : log)
            n += l.rfind(prefix, 0) == 0;
        return n;
    }
    int IndexOf(const std::string &prefix) const {
        for (size_t i = 0; i < log.size(); ++i)
            if (log[i].rfind(prefix, 0) == 0)
                return int(i);
        return -1;
    }

    void LogSetup(const char *path) override { log.push_back(std::string("LogSetup ") + path); }
    DORN_DEVICE CreateDevice() override {
        log.push_back("CreateDevice");
        return reinterpret_cast<DORN_DEVICE>(++next_ * 16);
    }
    void DestoryDevice(DORN_DEVICE d) override { log.push_back("Destroy " + Id(d)); }
    void SetID(DORN_DEVICE, const char *text, int32_t n) override {
        log.push_back(std::string("SetID ") + text + " " + std::to_string(n));
    }
    int32_t Setup(DORN_DEVICE, const char *type, const char *settings) override {
        log.push_back(std::string("Setup ") + type + " " + settings);
        return (!*type || !*settings) ? setupEmptyResult : 0;
    }
    int32_t Connect(DORN_DEVICE d, HWND w, UINT m) override {
        log.push_back("Connect " + Id(d));
        if (connectResult)
            PostMessage(w, m, WPARAM(intptr_t(connectResult)), LPARAM(d));
        return 0;
    }
    int32_t Disconnect(DORN_DEVICE d, HWND w, UINT m) override {
        log.push_back("Disconnect " + Id(d));
        if (reportDisconnect)
            PostMessage(w, m, 1, LPARAM(d));
        return 0;
    }
    int32_t SendFile(DORN_DEVICE d, const char *path, uint8_t type, HWND w, UINT m) override {
        return File(d, path, type, w, m, false);
    }
    int32_t GetFile(DORN_DEVICE d, const char *path, uint8_t type, HWND w, UINT m) override {
        return File(d, path, type, w, m, true);
    }
    int32_t ResetFiles(DORN_DEVICE d, uint32_t mask, HWND w, UINT m) override {
        log.push_back("ResetFiles " + Id(d) + " " + std::to_string(mask) + " " + std::to_string(m));
        if (resetReport && m)
            PostMessage(w, m, WPARAM(intptr_t(resetReport)), LPARAM(d));
        return 0;
    }
    std::vector<std::string> searchAnswers; // addresses the search reports, then its end
    int32_t Search(const char *type, const char *settings, HWND w, UINT m) override {
        log.push_back(std::string("Search ") + type + " " + settings);
        ++running_;
        threads_.emplace_back([=, this] {
            for (const std::string &a : searchAnswers) {
                SearchAnswer answer{};
                answer.Address = a.c_str();
                SendMessage(w, m, 1, LPARAM(&answer));
            }
            SendMessage(w, m, 0, 0);
            --running_;
        });
        return 0;
    }
    int32_t IsDeviceConnected(const char *type, const char *settings, uint32_t timeout) override {
        log.push_back(std::string("IsDeviceConnected ") + type + " " + settings + " " +
                      std::to_string(timeout));
        return 0;
    }

    static std::string Id(DORN_DEVICE d) { return std::to_string(reinterpret_cast<uintptr_t>(d) / 16); }

private:
    int32_t File(DORN_DEVICE d, const char *path, uint8_t type, HWND w, UINT m, bool get) {
        log.push_back(std::string(get ? "GetFile " : "SendFile ") + Id(d) + " " + path + " " +
                      std::to_string(type));
        FileScript script = files(type, get);
        std::string copy = path;
        ++running_;
        threads_.emplace_back([=, this] {
            uint16_t block = 0;
            const auto blocks = script.totalCount
                                    ? script.totalCount
                                    : uint16_t(script.results.size() > 1 ? script.results.size() - 1 : 1);
            for (int r : script.results) {
                FileProgress p{};
                p.nResult = r;
                p.Filename = copy.c_str();
                p.FileType = type;
                p.nTotalCount = blocks;
                if (r == 1)
                    ++block;
                p.nCurrentNum = block;
                SendMessage(w, m, WPARAM(&p), LPARAM(d));
            }
            --running_;
        });
        return 0;
    }
    uintptr_t next_ = 0;
    std::atomic<int> running_{0};

public:
    // Joins the reporting threads while the window keeps dispatching their sent reports.
    void JoinPumping(HWND w) {
        while (running_.load() > 0)
            PumpMessages(w, 10);
        Join();
    }

private:
    std::vector<std::thread> threads_;
};

} // namespace enginetest
