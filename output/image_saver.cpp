#include "output/image_saver.h"

#include "settings/format_select.h"
#include "shell/cp932.h"
#include "shell/file_replace.h"

#include <cstdio>
#include <cstring>
#include <initializer_list>
#include <new>

#include <dirent.h>
#include <sys/stat.h>

namespace zel {
namespace {

// The texts come from the string table, so they are not trusted as printf formats: each "%s" or
// "%d" takes the next argument, "%%" is a percent sign, anything else is copied as it stands.
std::string FormatText(const std::string& format, std::initializer_list<std::string> args) {
    std::string out;
    auto next = args.begin();
    for (std::size_t i = 0; i < format.size(); ++i) {
        const char c = format[i];
        if (c == '%' && i + 1 < format.size()) {
            const char conversion = format[i + 1];
            if (conversion == '%') {
                out += '%';
                ++i;
                continue;
            }
            if (conversion == 's' || conversion == 'd') {
                if (next != args.end()) out += *next++;
                ++i;
                continue;
            }
        }
        out += c;
    }
    return out;
}

// Any entry counts: a folder or a locked file of the next name would otherwise be "free" at every
// try, and every save would fail on it.
bool EntryExists(const char* path) {
    struct stat info;
    return ::stat(path, &info) == 0;
}

bool WriteImage(ImageBuffer& image, const char* path, FormatCode code) { return image.write(path, code); }

std::vector<std::string> ListFolder(const char* folder) {
    std::vector<std::string> names;
    DIR* dir = ::opendir(*folder ? folder : ".");
    if (!dir) return names;
    while (const dirent* entry = ::readdir(dir)) names.emplace_back(entry->d_name);
    ::closedir(dir);
    return names;
}

char AsciiLower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

}  // namespace

bool IsLeftoverOfSave(const char* fileName, const char* sequenceName) {
    // Names compare as the file system does on Windows: ASCII letters without case.
    std::size_t i = 0;
    for (; sequenceName[i]; ++i)
        if (AsciiLower(fileName[i]) != AsciiLower(sequenceName[i])) return false;
    const std::size_t digits = i;
    while (fileName[i] >= '0' && fileName[i] <= '9') ++i;
    if (i == digits || fileName[i] != '.') return false;
    const char* ext = fileName + i + 1;
    for (const char* temporary : {"bm~", "pn~", "jp~"}) {
        if (AsciiLower(ext[0]) == temporary[0] && AsciiLower(ext[1]) == temporary[1] && ext[2] == '~' && !ext[3])
            return true;
    }
    return false;
}

void SplitPath(const char* path, char* folder, char* name) {
    std::size_t cut = 0;  // bytes of the folder part
    for (std::size_t i = 0; path[i]; ++i) {
        const unsigned char c = static_cast<unsigned char>(path[i]);
        if (IsCp932LeadByte(c) && path[i + 1]) {
            ++i;
        } else if (c == '\\' || c == '/' || (c == ':' && i == 1)) {
            cut = i + 1;
        }
    }
    const std::size_t length = std::strlen(path);
    CopyText(folder, ImageSaver::kPathSize, path, cut);
    CopyText(name, ImageSaver::kPathSize, path + cut, length - cut);
}

bool SequenceNameStaysInFolder(const char* name) {
    // With no separator allowed, a ".." component can only be the whole name.
    if (std::strcmp(name, "..") == 0) return false;
    for (std::size_t i = 0; name[i]; ++i) {
        const unsigned char c = static_cast<unsigned char>(name[i]);
        if (c == '\\' || c == '/' || c == ':') return false;
        if (IsCp932LeadByte(c) && name[i + 1]) ++i;
    }
    return true;
}

ImageSaver::ImageSaver() {
    services.fileExists = EntryExists;
    services.writeImage = WriteImage;
    services.listFolder = ListFolder;
}

void ImageSaver::clearFilters() {
    std::memset(filter_, 0, sizeof filter_);
    filterLength_ = 0;
}

bool ImageSaver::addFilter(const char* description, const char* pattern) {
    const std::size_t a = std::strlen(description) + 1, b = std::strlen(pattern) + 1;
    // One zero byte must stay after the last pair: it ends the list.
    if (filterLength_ + a + b + 1 > sizeof filter_) return false;
    std::memcpy(filter_ + filterLength_, description, a);
    std::memcpy(filter_ + filterLength_ + a, pattern, b);
    filterLength_ += a + b;
    return true;
}

void ImageSaver::addStandardFilters() {
    for (const SaveFilter& f : kSaveFilters) addFilter(f.description, f.pattern);
}

void ImageSaver::setTitle(const char* title) { CopyText(title_, sizeof title_, title, std::strlen(title)); }

std::string ImageSaver::text(int textId, std::initializer_list<std::string> args) const {
    return FormatText(services.loadString ? services.loadString(textId) : std::string(), args);
}

void ImageSaver::setMessage(int textId, std::initializer_list<std::string> args) {
    const std::string message = text(textId, args);
    CopyText(message_, sizeof message_, message.c_str(), message.size());
}

bool ImageSaver::setFullPath(const char* path) {
    if (std::strlen(path) >= sizeof fullPath_) return false;
    std::strcpy(fullPath_, path);
    SplitPath(fullPath_, folderPart_, fileNamePart_);
    return true;
}

bool ImageSaver::bind(Settings& settings, const char* programFolder) {
    settings_ = &settings;
    bool entered = !services.enterFolder || services.enterFolder(settings.saveFolder);
    if (!entered) {
        setMessage(kTextSaveFolderMissing, {settings.saveFolder, programFolder});
        CopyText(settings.saveFolder, sizeof settings.saveFolder, programFolder, std::strlen(programFolder));
        if (services.enterFolder) services.enterFolder(settings.saveFolder);
    }
    // A folder chosen without its final separator is still the folder, not a name in its parent.
    std::string folder = settings.saveFolder;
    if (!folder.empty() && !EndsWithSeparator(folder.c_str())) folder += '\\';
    if (!setFullPath(folder.c_str())) setFullPath(settings.saveFolder);
    return entered;
}

const char* ImageSaver::nextSequentialName() {
    if (!settings_) return nullptr;
    Settings& s = *settings_;
    const int digits = s.sequenceDigits < 0 ? 0 : (s.sequenceDigits > 9 ? 9 : s.sequenceDigits);
    const int limit = SequenceLimit(digits);
    char* name = nextName_;
    if (s.sequenceNumber < 0) s.sequenceNumber = 0;
    if (!SequenceNameStaysInFolder(s.sequenceName)) {
        // "..\\x" or "C:x" would write outside the save folder without a word.
        failure_ = {std::string(folderPart_) + s.sequenceName, FailureReason::InvalidName};
        setMessage(kTextSaveFailed);
        return nullptr;
    }
    for (;;) {
        if (s.sequenceNumber >= limit) {
            setMessage(kTextSequenceLimit, {std::to_string(limit)});
            s.sequenceNumber = 0;
            return nullptr;
        }
        // Room for the longest extension; a name that does not fit a path is not cut short.
        const int n = std::snprintf(name, kPathSize, "%s%s%0*d.", folderPart_, s.sequenceName, digits,
                                    static_cast<int>(s.sequenceNumber));
        if (n < 0 || static_cast<std::size_t>(n) + 3 >= kPathSize) {
            std::string whole(n > 0 ? n + 1 : 1, '\0');
            if (n > 0)
                std::snprintf(whole.data(), whole.size(), "%s%s%0*d.", folderPart_, s.sequenceName, digits,
                              static_cast<int>(s.sequenceNumber));
            whole.resize(n > 0 ? n : 0);
            failure_ = {whole + FormatExtension(s.currentFormat), FailureReason::PathTooLong};
            setMessage(kTextSaveFailed);
            return nullptr;
        }
        if (s.overwriteExisting) break;
        bool taken = false;
        for (const char* ext : {"bmp", "png", "jpg"}) {
            std::strcpy(name + n, ext);
            if (services.fileExists && services.fileExists(name)) {
                taken = true;
                break;
            }
        }
        name[n] = '\0';
        if (!taken) break;
        ++s.sequenceNumber;
    }
    std::strcat(name, FormatExtension(s.currentFormat));
    return name;
}

void ImageSaver::SetFormat(FormatCode code, bool full) {
    if (settings_) zel::SetFormat(*settings_, code, full);
}

int ImageSaver::filterIndexForCurrentFormat() const {
    if (!settings_) return kFilterIndexBmp;
    switch (FormatType(settings_->currentFormat)) {
        case kFormatPng: return kFilterIndexPng;
        case kFormatJpeg: return kFilterIndexJpeg;
        default: return kFilterIndexBmp;
    }
}

FormatCode ImageSaver::formatForFilterIndex(int index) const {
    if (!settings_) return kFormatTypeFromName;
    const Settings& s = *settings_;
    switch (index) {
        case kFilterIndexBmp: return static_cast<FormatCode>(FormatDepth(s.bmpDepth) | kFormatBmp);
        case kFilterIndexPng: return static_cast<FormatCode>(FormatDepth(s.pngDepth) | kFormatPng);
        case kFilterIndexJpeg: return static_cast<FormatCode>(FormatSlot(s.jpegSlot) | kFormatJpeg);
        default: return kFormatTypeFromName;
    }
}

void ImageSaver::removeLeftovers(const char* path) {
    char folder[kPathSize], name[kPathSize];
    SplitPath(path, folder, name);
    const std::string key = std::string(folder) + '\n' + settings_->sequenceName;
    if (!services.listFolder || !swept_.insert(key).second) return;
    for (const std::string& entry : services.listFolder(folder)) {
        if (!IsLeftoverOfSave(entry.c_str(), settings_->sequenceName)) continue;
        const std::string leftover = folder + entry;
        if (leftover.size() < kPathSize) std::remove(leftover.c_str());
    }
}

bool ImageSaver::writeTo(ImageBuffer& image, const char* path) {
    // The last saved file changes only when a file was written: the open commands and the notice
    // must not point at a file that is not there.
    bool written = false;
    Failure failure{path, FailureReason::PathTooLong};
    if (std::strlen(path) < kPathSize) {
        removeLeftovers(path);
        // A 4K screen reduced to 256 colours needs a lot of memory at once; running out fails
        // this save, not the program.
        SetLastSystemError(0);
        try {
            written = services.writeImage ? services.writeImage(image, path, settings_->currentFormat)
                                          : image.write(path, settings_->currentFormat);
            failure.reason = FailureReason::System;
            failure.systemCode = LastSystemError();
        } catch (const std::bad_alloc&) {
            written = false;
            failure.reason = FailureReason::OutOfMemory;
        }
    }
    if (!written) {
        failure_ = std::move(failure);
        setMessage(kTextSaveFailed);
        return false;
    }
    setFullPath(path);
    return true;
}

bool ImageSaver::saveSequential(ImageBuffer& image) {
    if (!settings_) return false;
    failure_ = {};
    const char* name = nextSequentialName();
    if (!name) return false;
    if (!writeTo(image, name)) return false;
    ++settings_->sequenceNumber;
    return true;
}

bool ImageSaver::saveChosen(ImageBuffer& image, const char* path, int chosenFilterIndex) {
    if (!settings_) return false;
    failure_ = {};
    filterIndex = chosenFilterIndex;
    settings_->currentFormat = formatForFilterIndex(chosenFilterIndex);
    return writeTo(image, path);
}

std::string ImageSaver::savedNotice() const { return text(kTextSaved, {fileNamePart_}); }

}  // namespace zel
