// A message window owned by a plain thread that pumps it, recording every message it gets.
#pragma once

#include "dorn/dorni.h"

#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

struct Note {
    UINT msg;
    intptr_t wParam; // for file progress: the record's nResult
    LPARAM lParam;
    uintptr_t recordAddress = 0; // for file progress: the record's address (the message's WParam)
    bool progress = false;
    FileProgress record{}; // copy of the file progress record (its Filename copied below)
    std::string filename;
    std::string address; // search answers
    SearchAnswer answer{};
};

class WindowThread {
public:
    // Messages WM_USER+6 and WM_USER+7 carry a FileProgress, WM_USER+1 search answers.
    WindowThread();
    ~WindowThread();

    HWND hwnd() const { return hwnd_; }
    // Destroys the window (on its own thread) and waits for that.
    void DestroyWindow();

    // Runs on the window thread for every message, before it is recorded; may call the library.
    void SetHook(std::function<void(const Note &)> hook);

    // Waits until pred(notes) holds; false after the time-out.
    bool WaitUntil(const std::function<bool(const std::vector<Note> &)> &pred,
                   std::chrono::milliseconds timeout = std::chrono::seconds(10));
    // Waits for count messages with number msg.
    bool WaitCount(UINT msg, size_t count, std::chrono::milliseconds timeout = std::chrono::seconds(10));
    std::vector<Note> Notes(UINT msg);
    std::vector<Note> All();

private:
    static LRESULT Proc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam, void *ctx);

    std::mutex mutex_;
    std::condition_variable changed_;
    std::vector<Note> notes_;
    std::function<void(const Note &)> hook_;
    HWND hwnd_ = 0;
    bool stop_ = false;
    bool destroy_ = false;
    std::thread thread_;
};
