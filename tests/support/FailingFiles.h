// A store that passes every operation on to another store, except those a test tells it to
// fail: the operation then fails with the errno the test gives, named as the other store
// names the file.
#pragma once

#include "platform/WorkFiles.h"

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <utility>

namespace zembro::testing {

// Each operation that can fail first asks Fault, which passes the file name and the kind of
// operation to the current rule. A nonzero answer becomes a FileError, and zero hands the call to
// the inner store or stream. Opened files are wrapped in Source or Sink, which ask the same
// FailingFiles again on each read, write and close, so a rule set after the opening also reaches
// files already open. The wrappers refer back to this object, which must therefore outlive them.
// Exists, Where and SizeHint never consult the rule.
enum class FileOperation { Open, Read, Write, Close, Remove, Rename };

class FailingFiles final : public platform::WorkFiles {
public:
    // Asked before each operation: an errno makes it fail, 0 lets it go on.
    using Rule = std::function<int(std::string_view name, FileOperation operation)>;

    // The inner store is borrowed, not owned, and must live as long as this object. Until a rule
    // is set, every operation passes through.
    explicit FailingFiles(platform::WorkFiles& inner) : inner_(inner) {}

    void SetRule(Rule rule) { rule_ = std::move(rule); }
    // Fails the one operation on the file of that name.
    void FailOn(std::string name, FileOperation operation, int code) {
        // There is one rule slot, so a second FailOn replaces the first; failing two files at once
        // needs SetRule. The fault repeats at each match until the rule changes. After FailOn("a",
        // Write, 5), every write to "a" gives 5 while reading "a" or writing "b" gives 0. The
        // lambda owns its copy of the name.
        rule_ = [name = std::move(name), operation, code](std::string_view n, FileOperation op) {
            return n == name && op == operation ? code : 0;
        };
    }
    void FailNothing() { rule_ = nullptr; }

    platform::FileError OpenReader(std::string_view name,
                                   std::unique_ptr<platform::FileSource>& source) override {
        // Cleared first, so a failed open leaves the caller with null and not with an earlier
        // stream.
        source.reset();
        if (const int code = Fault(name, FileOperation::Open)) {
            return platform::MakeFileError(code, Where(name), "cannot open for reading");
        }
        std::unique_ptr<platform::FileSource> inner;
        if (platform::FileError error = inner_.OpenReader(name, inner)) {
            return error;
        }
        // The name is copied because the stream outlives this call and the view may not.
        source = std::make_unique<Source>(*this, std::string(name), std::move(inner));
        return {};
    }
    platform::FileError OpenWriter(std::string_view name, platform::WriteMode mode,
                                   std::unique_ptr<platform::FileSink>& sink) override {
        sink.reset();
        // Asked before the inner store is touched, so an injected failure neither creates nor
        // truncates the file. The rule sees the same Open for reading and writing and cannot tell
        // them apart.
        if (const int code = Fault(name, FileOperation::Open)) {
            return platform::MakeFileError(code, Where(name), "cannot open for writing");
        }
        std::unique_ptr<platform::FileSink> inner;
        if (platform::FileError error = inner_.OpenWriter(name, mode, inner)) {
            return error;
        }
        sink = std::make_unique<Sink>(*this, std::string(name), std::move(inner));
        return {};
    }
    platform::FileError Remove(std::string_view name) override {
        if (const int code = Fault(name, FileOperation::Remove)) {
            return platform::MakeFileError(code, Where(name), "cannot delete");
        }
        return inner_.Remove(name);
    }
    platform::FileError Rename(std::string_view from, std::string_view to) override {
        // The rule is asked about the target name only: renaming "a.tmp" to "a" fails by a rule on
        // "a", not by one on "a.tmp".
        if (const int code = Fault(to, FileOperation::Rename)) {
            return platform::MakeFileError(code, Where(to), "cannot replace");
        }
        return inner_.Rename(from, to);
    }
    bool Exists(std::string_view name) override { return inner_.Exists(name); }
    std::string Where(std::string_view name) const override { return inner_.Where(name); }

private:
    int Fault(std::string_view name, FileOperation operation) const {
        // Calling an empty std::function would throw, so no rule counts as no fault.
        return rule_ ? rule_(name, operation) : 0;
    }

    class Source final : public platform::FileSource {
    public:
        Source(FailingFiles& files, std::string name, std::unique_ptr<platform::FileSource> inner)
            : files_(files), name_(std::move(name)), inner_(std::move(inner)) {}
        platform::FileError Read(char* buffer, std::size_t room, std::size_t& got) override {
            // A faulted read must not leave an old byte count with the caller.
            got = 0;
            if (const int code = files_.Fault(name_, FileOperation::Read)) {
                return platform::MakeFileError(code, files_.Where(name_), "cannot read");
            }
            return inner_->Read(buffer, room, got);
        }
        std::size_t SizeHint() const override { return inner_->SizeHint(); }

    private:
        FailingFiles& files_;
        std::string name_;
        std::unique_ptr<platform::FileSource> inner_;
    };

    class Sink final : public platform::FileSink {
    public:
        Sink(FailingFiles& files, std::string name, std::unique_ptr<platform::FileSink> inner)
            : files_(files), name_(std::move(name)), inner_(std::move(inner)) {}
        platform::FileError Write(std::string_view bytes) override {
            // A fault drops the whole call: none of these bytes reach the inner sink, so there is
            // no partial write.
            if (const int code = files_.Fault(name_, FileOperation::Write)) {
                return platform::MakeFileError(code, files_.Where(name_), "cannot write");
            }
            return inner_->Write(bytes);
        }
        // The file is closed first; the fault then reports what a failing close reports.
        platform::FileError Close() override {
            platform::FileError error = inner_->Close();
            // A real error from the inner sink wins, and the rule is then not asked.
            if (error) {
                return error;
            }
            if (const int code = files_.Fault(name_, FileOperation::Close)) {
                return platform::MakeFileError(code, files_.Where(name_), "cannot close");
            }
            return {};
        }

    private:
        FailingFiles& files_;
        std::string name_;
        std::unique_ptr<platform::FileSink> inner_;
    };

    platform::WorkFiles& inner_;
    Rule rule_;
};

} // namespace zembro::testing
