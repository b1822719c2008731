// The registry of file types (the classes root) as the registration routines
// see it, the in-memory registry the tests use, and the sink through which
// the routines tell the user what they did.
//
// Key paths are relative to the classes root, their parts separated by
// backslashes ("CTP.SpriteFile\Shell\Open\command"); key and value names
// compare without regard to ASCII letter case, as in the registry.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

class TClassesRegistry {
public:
    virtual ~TClassesRegistry() = default;

    // Opens the key with the given full path, creating it and any missing
    // parent when it does not exist; it becomes the current key. The empty
    // path is the root. False when the key cannot be opened or created.
    virtual bool OpenKey(const std::string &Path) = 0;
    // Writes a text value into the current key; the empty name stands for
    // the key's default value. An existing value is overwritten.
    virtual bool WriteString(const std::string &Name, const std::string &Data) = 0;
    // Writes a binary value into the current key.
    virtual bool WriteBinaryData(const std::string &Name, const std::vector<std::uint8_t> &Data) = 0;
    // Deletes the key with all its subkeys and values. A key that does not
    // exist is no failure; false only when an existing key cannot be deleted.
    virtual bool DeleteKey(const std::string &Path) = 0;
    // Makes what was written and deleted so far take effect where the
    // registry needs a step of its own for that (a desktop brings its
    // databases up to date). Called once the writes are done; nothing is
    // left for a destructor to do. False when that step cannot be taken.
    virtual bool Commit() = 0;
};

// Receives the information messages of the registration routines; the
// program shows each in an information box with an OK button.
using TInformationSink = std::function<void(const std::string &Text)>;

// Compares registry names without regard to ASCII letter case.
struct TRegistryNameLess {
    bool operator()(const std::string &A, const std::string &B) const;
};

// The path split into its parts, empty parts (doubled, leading or trailing
// backslashes) dropped.
std::vector<std::string> SplitRegistryPath(const std::string &Path);

// A registry held in memory. It sees every key and value, logs every
// operation, and can be told to fail one operation.
class TMemoryRegistry : public TClassesRegistry {
public:
    struct TValue {
        enum TKind { rdString, rdBinary } Kind = rdString;
        std::string Text;                 // rdString
        std::vector<std::uint8_t> Bytes;  // rdBinary
    };
    using TValues = std::map<std::string, TValue, TRegistryNameLess>;

    bool OpenKey(const std::string &Path) override;
    bool WriteString(const std::string &Name, const std::string &Data) override;
    bool WriteBinaryData(const std::string &Name, const std::vector<std::uint8_t> &Data) override;
    bool DeleteKey(const std::string &Path) override;
    // Counts the call; it changes nothing, since every write takes effect
    // at once. Answers false, once, after FailCommit.
    bool Commit() override;

    // Makes operation number N (1 for the next one, counting every call of
    // OpenKey, WriteString, WriteBinaryData and DeleteKey) fail without
    // effect; 0 fails none. Only that one operation fails, so a caller that
    // goes on after it is seen going on.
    void FailAt(std::size_t N);
    // Makes the next commit fail.
    void FailCommit() { FFailCommit = true; }
    // The commits so far (they are not in the log of operations).
    std::size_t Commits() const { return FCommits; }

    bool KeyExists(const std::string &Path) const;
    // The values of a key, or nullptr when the key does not exist.
    const TValues *Values(const std::string &Path) const;
    // One value, or nullptr when the key or the value does not exist.
    const TValue *Value(const std::string &Path, const std::string &Name) const;
    // The paths of every key (parts joined by single backslashes), sorted.
    std::vector<std::string> Keys() const;
    // Every operation so far, one line each, such as "OpenKey .spr",
    // "WriteString  = CTP.SpriteFile" (the empty name is the default value),
    // "WriteBinaryData EditFlags", "DeleteKey .spr"; a failed one ends in
    // " (failed)".
    const std::vector<std::string> &Log() const { return FLog; }

private:
    bool Fails(const std::string &Entry);

    std::map<std::string, TValues, TRegistryNameLess> FKeys; // by joined path
    std::string FCurrent;
    bool FHasCurrent = false;
    std::size_t FFailAt = 0;
    std::vector<std::string> FLog;
    std::size_t FCommits = 0;
    bool FFailCommit = false;
};
