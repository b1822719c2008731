// The exception classes of the core and the platform failures that callers
// rely on by their messages. Every failure the program reports is one of
// these; the text of Message() is what the user sees.
#pragma once

#include <cstdint>
#include <exception>
#include <string>

class Exception : public std::exception {
public:
    explicit Exception(std::string message) : FMessage(std::move(message)) {}
    const std::string &Message() const noexcept { return FMessage; }
    const char *what() const noexcept override { return FMessage.c_str(); }

private:
    std::string FMessage;
};

// Streams: a read past the end of data that must be complete, a failed write.
class EStreamError : public Exception { using Exception::Exception; };
class EReadError : public EStreamError {
public:
    EReadError() : EStreamError("Stream read error") {}
};
class EWriteError : public EStreamError {
public:
    EWriteError() : EStreamError("Stream write error") {}
};

// Files that cannot be created or opened; the message carries the file name.
class EFCreateError : public EStreamError {
public:
    explicit EFCreateError(const std::string &fileName) : EStreamError("Cannot create file " + fileName) {}
};
class EFOpenError : public EStreamError {
public:
    explicit EFOpenError(const std::string &fileName) : EStreamError("Cannot open file " + fileName) {}
};

// A list index outside 0 to Count - 1.
class EListError : public Exception {
public:
    explicit EListError(std::int64_t index)
        : Exception("List index out of bounds (" + std::to_string(index) + ")") {}
};

// An allocation the data asked for that cannot be made.
class EOutOfMemory : public Exception {
public:
    EOutOfMemory() : Exception("Out of memory") {}
};
