#include "Registry.h"

#include <algorithm>

namespace {

char LowerAscii(char c)
{
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

std::string JoinPath(const std::vector<std::string> &Parts)
{
    std::string joined;
    for (const std::string &part : Parts) {
        if (!joined.empty())
            joined += '\\';
        joined += part;
    }
    return joined;
}

// True when Path is Ancestor itself or lies below it.
bool IsSameOrBelow(const std::string &Path, const std::string &Ancestor)
{
    if (Path.size() < Ancestor.size())
        return false;
    for (std::size_t i = 0; i < Ancestor.size(); ++i)
        if (LowerAscii(Path[i]) != LowerAscii(Ancestor[i]))
            return false;
    // The character after the prefix must be a separator, so ".sprx" is not taken to lie below
    // ".spr". The size check above keeps both indexings in range.
    return Path.size() == Ancestor.size() || Path[Ancestor.size()] == '\\';
}

} // namespace

bool TRegistryNameLess::operator()(const std::string &A, const std::string &B) const
{
    return std::lexicographical_compare(A.begin(), A.end(), B.begin(), B.end(),
                                        [](char x, char y) { return LowerAscii(x) < LowerAscii(y); });
}

std::vector<std::string> SplitRegistryPath(const std::string &Path)
{
    std::vector<std::string> parts;
    std::string part;
    for (char c : Path) {
        if (c == '\\') {
            if (!part.empty())
                parts.push_back(part);
            part.clear();
        } else {
            part += c;
        }
    }
    if (!part.empty())
        parts.push_back(part);
    return parts;
}

void TMemoryRegistry::FailAt(std::size_t N)
{
    // Stored as an absolute log length: with 3 entries logged, N = 1 stores 4, the length the log
    // has during the next operation.
    FFailAt = N == 0 ? 0 : FLog.size() + N;
}

bool TMemoryRegistry::Fails(const std::string &Entry)
{
    FLog.push_back(Entry);
    if (FFailAt != 0 && FLog.size() == FFailAt) {
        FLog.back() += " (failed)";
        return true;
    }
    return false;
}

bool TMemoryRegistry::OpenKey(const std::string &Path)
{
    // A refused open leaves the earlier key current, so later writes still go there.
    if (Fails("OpenKey " + Path))
        return false;
    std::vector<std::string> parts = SplitRegistryPath(Path);
    FKeys.try_emplace(std::string());
    // "A\B\C" creates "A", "A\B" and "A\B\C" in turn; try_emplace leaves the values of existing
    // keys alone.
    for (std::size_t n = 1; n <= parts.size(); ++n)
        FKeys.try_emplace(JoinPath({parts.begin(), parts.begin() + static_cast<std::ptrdiff_t>(n)}));
    // The stored spelling of the key, which stays the one it was created with.
    FCurrent = FKeys.find(JoinPath(parts))->first;
    FHasCurrent = true;
    return true;
}

bool TMemoryRegistry::WriteString(const std::string &Name, const std::string &Data)
{
    if (Fails("WriteString " + Name + " = " + Data))
        return false;
    // The key is looked up again at each write because DeleteKey may have removed it since it was
    // opened; the write then fails.
    auto key = FHasCurrent ? FKeys.find(FCurrent) : FKeys.end();
    if (key == FKeys.end())
        return false;
    TValue &value = key->second[Name];
    value.Kind = TValue::rdString;
    value.Text = Data;
    // Clears the other kind's field, so a value that changes kind keeps no old data.
    value.Bytes.clear();
    return true;
}

bool TMemoryRegistry::WriteBinaryData(const std::string &Name, const std::vector<std::uint8_t> &Data)
{
    if (Fails("WriteBinaryData " + Name))
        return false;
    auto key = FHasCurrent ? FKeys.find(FCurrent) : FKeys.end();
    if (key == FKeys.end())
        return false;
    TValue &value = key->second[Name];
    value.Kind = TValue::rdBinary;
    value.Text.clear();
    value.Bytes = Data;
    return true;
}

bool TMemoryRegistry::DeleteKey(const std::string &Path)
{
    if (Fails("DeleteKey " + Path))
        return false;
    const std::string joined = JoinPath(SplitRegistryPath(Path));
    if (joined.empty())
        return false; // the root itself cannot be deleted
    // The whole map is walked because a key and its subkeys need not be neighbours: ".spr-x" sorts
    // between ".spr" and ".spr\Shell". When nothing matches, the result is still true.
    for (auto it = FKeys.begin(); it != FKeys.end();)
        it = IsSameOrBelow(it->first, joined) ? FKeys.erase(it) : std::next(it);
    return true;
}

bool TMemoryRegistry::Commit()
{
    ++FCommits;
    const bool fails = FFailCommit;
    FFailCommit = false;
    return !fails;
}

bool TMemoryRegistry::KeyExists(const std::string &Path) const
{
    return Values(Path) != nullptr;
}

const TMemoryRegistry::TValues *TMemoryRegistry::Values(const std::string &Path) const
{
    // The map does not move its entries, so the pointer handed out stays valid until that key is
    // deleted.
    auto key = FKeys.find(JoinPath(SplitRegistryPath(Path)));
    return key == FKeys.end() ? nullptr : &key->second;
}

const TMemoryRegistry::TValue *TMemoryRegistry::Value(const std::string &Path, const std::string &Name) const
{
    const TValues *values = Values(Path);
    if (values == nullptr)
        return nullptr;
    auto value = values->find(Name);
    return value == values->end() ? nullptr : &value->second;
}

std::vector<std::string> TMemoryRegistry::Keys() const
{
    std::vector<std::string> keys;
    for (const auto &[path, values] : FKeys)
        if (!path.empty())
            keys.push_back(path);
    return keys;
}
