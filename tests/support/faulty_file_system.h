#pragma once

#include "zr/file/platform_file_system.h"

#include <cerrno>
#include <cstdio>
#include <functional>
#include <string>
#include <string_view>

namespace zr::test {

// The real disk with failures on demand, standing in for a full disk, a
// refused rename or a file that cannot be read (tests run as root, so
// permissions cannot make anything fail). `fails` is asked before each
// operation; a file opened for writing whose path fails takes half of what
// it is given, like a disk that fills up part way, and a whole-file save to
// it fails with "No space left on device".
class FaultyFileSystem : public PlatformFileSystem {
public:
    enum class Op { OpenRead, Write, Rename, DeleteFile, DeleteDir, MakeDir };

    FaultyFileSystem() : PlatformFileSystem("./") {}

    std::function<bool(Op, std::string_view path)> fails;
    // Called before and after each look at a path: what another program
    // does meanwhile.
    std::function<void(std::string_view path, bool after)> looking;

    FileSystemFileI* openRead(std::string_view path) override {
        return failing(Op::OpenRead, path) ? nullptr : PlatformFileSystem::openRead(path);
    }
    FileSystemFileI* openWrite(std::string_view path) override {
        if (!failing(Op::Write, path)) return PlatformFileSystem::openWrite(path);
        FILE* stream = std::fopen(std::string(path).c_str(), "wb");
        return stream ? new HalfWritingFile(stream) : nullptr;
    }
    bool rename(std::string_view from, std::string_view to) override {
        return !failing(Op::Rename, to) && !failing(Op::Rename, from) && PlatformFileSystem::rename(from, to);
    }
    bool renameNoReplace(std::string_view from, std::string_view to) override {
        return !failing(Op::Rename, to) && !failing(Op::Rename, from) &&
               PlatformFileSystem::renameNoReplace(from, to);
    }
    // A failing write leaves the old file as a real save does; a failing
    // rename is the last step refused.
    bool saveFile(std::string_view path, std::string_view bytes, SaveMode mode, ReplaceFileResult& out) override {
        if (failing(Op::Write, path))
            out = ReplaceFileResult{ReplaceFileStep::Write, ENOSPC};
        else if (failing(Op::Rename, path))
            out = ReplaceFileResult{ReplaceFileStep::Rename, EIO};
        else
            return PlatformFileSystem::saveFile(path, bytes, mode, out);
        return true;
    }
    FileSystemFileI* openWriteNew(std::string_view path) override {
        if (!failing(Op::Write, path)) return PlatformFileSystem::openWriteNew(path);
        FILE* stream = std::fopen(std::string(path).c_str(), "wbx");
        return stream ? new HalfWritingFile(stream) : nullptr;
    }
    FileSystemFileI* openWriteNewPrivate(std::string_view path) override {
        if (!failing(Op::Write, path)) return PlatformFileSystem::openWriteNewPrivate(path);
        FILE* stream = std::fopen(std::string(path).c_str(), "wbx");
        return stream ? new HalfWritingFile(stream) : nullptr;
    }
    bool deleteFile(std::string_view path) override {
        return !failing(Op::DeleteFile, path) && PlatformFileSystem::deleteFile(path);
    }
    bool deleteDir(std::string_view path) override {
        return !failing(Op::DeleteDir, path) && PlatformFileSystem::deleteDir(path);
    }
    bool makeDir(std::string_view path) override {
        return !failing(Op::MakeDir, path) && PlatformFileSystem::makeDir(path);
    }
    FileInfo getFileInfo(std::string_view path) const override {
        if (looking) looking(path, false);
        FileInfo info = PlatformFileSystem::getFileInfo(path);
        if (looking) looking(path, true);
        return info;
    }
    bool makeDirPrivate(std::string_view path) override {
        return !failing(Op::MakeDir, path) && PlatformFileSystem::makeDirPrivate(path);
    }

private:
    struct HalfWritingFile : PosixFile {
        using PosixFile::PosixFile;
        size_t write(void const* data, size_t itemSize, size_t count) override {
            return PosixFile::write(data, itemSize, count / 2);
        }
    };

    bool failing(Op op, std::string_view path) const { return fails && fails(op, path); }
};

} // namespace zr::test
