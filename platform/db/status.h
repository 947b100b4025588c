// Error reporting of the database layer: a code and a message, returned, never thrown.
//
// Messages are plain English text for the caller to show or log; they never hold a password.
// A Status is a value: it may be copied and moved freely between threads.
#pragma once

#include <string>
#include <utility>

namespace db {

enum class ErrorCode {
    Ok = 0,
    FileNotFound,    // the database file does not exist
    NotADatabase,    // the file exists but is not one of our encrypted databases
    WrongPassword,   // the file looks like an encrypted database the key does not open
    AlreadyExists,   // Create: the file is already there
    NotOpen,         // the connection or data set is not open
    Busy,            // the database is locked by another connection
    Constraint,      // a UNIQUE, NOT NULL, CHECK or similar rule refused the change
    Referenced,      // a delete or change refused because other rows refer to the row (foreign key)
    DiskFull,        // the disk (or file system) holding the database or its journal is full
    Sql,             // the statement failed (syntax, missing table, ...)
    NoSuchField,     // a field or column name not in the result
    NoSuchParameter, // a parameter name not in the statement, or a parameter left without a value
    InvalidState,    // the call does not fit the current state (e.g. Set in browse state)
    ReadOnly,        // the data set or field cannot be written
    FileReadOnly,    // the database file can only be read (file, folder or file system not writable)
    Refused,         // a BeforePost / BeforeDelete handler refused; the message is its text
    InvalidArgument, // bad input (malformed date, bad sort text, ...)
    FileGone,        // the open file was deleted or replaced from outside: the change is not written
    NotInCodePage,   // a text holds a character the scales' code page lacks
    Other,           // anything else (I/O, permissions, out of memory)
};

class [[nodiscard]] Status {
public:
    Status() = default;
    Status(ErrorCode code, std::string message) : code_(code), message_(std::move(message)) {}

    bool ok() const { return code_ == ErrorCode::Ok; }
    explicit operator bool() const { return ok(); }
    ErrorCode code() const { return code_; }
    const std::string &message() const { return message_; }

private:
    ErrorCode code_ = ErrorCode::Ok;
    std::string message_;
};

} // namespace db
