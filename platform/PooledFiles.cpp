#include "platform/PooledFiles.h"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <sys/mman.h>

namespace zembro::platform {

// Blocks cut in order from one reservation of address space, aligned to a slab so that the
// kernel may back each slab with one huge page; a page is only taken when first written.
struct PooledFiles::Pool {
    explicit Pool(std::size_t budget) {
        // Rounded down to whole slabs: a budget of 5 MB gives 4 MB. Below 2 MB the capacity is 0,
        // the pointers stay null and Take finds next equal to end at once.
        const std::size_t capacity = budget / kSlabSize * kSlabSize;
        if (capacity == 0) {
            return;
        }
        // One slab more than is used, because the mapping starts on a page boundary and the base
        // may have to move up by almost a slab to be aligned.
        mappedSize = capacity + kSlabSize;
        void* mapped = ::mmap(nullptr, mappedSize, PROT_READ | PROT_WRITE,
                              MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
        if (mapped == MAP_FAILED) {
            mappedSize = 0; // no memory to spare: every file goes to the overflow store
            return;
        }
        mapping = static_cast<char*>(mapped);
        const auto address = reinterpret_cast<std::uintptr_t>(mapping);
        // An address 4 KB past a slab boundary moves up by 2 MB less 4 KB. The outer remainder
        // turns the shift of an already aligned address from a whole slab into 0.
        base = mapping + (kSlabSize - address % kSlabSize) % kSlabSize;
        end = base + capacity;
#ifdef MADV_HUGEPAGE
        ::madvise(base, capacity, MADV_HUGEPAGE); // only a hint: without it, 4 KB pages
#endif
        next = base;
    }
    ~Pool() {
        if (mapping != nullptr) {
            ::munmap(mapping, mappedSize);
        }
    }
    Pool(const Pool&) = delete;
    Pool& operator=(const Pool&) = delete;

    // A block, or null when the budget is spent.
    char* Take() {
        // Returned blocks go out before fresh ones, as their pages have been paid for. They still
        // hold old bytes; a file's size keeps readers off what it has not written.
        if (!freeBlocks.empty()) {
            char* block = freeBlocks.back();
            freeBlocks.pop_back();
            return block;
        }
        // Equality is enough: the capacity is a whole number of slabs and a slab is exactly 32
        // blocks, so next lands on end and cannot step over it.
        if (next == end) {
            return nullptr;
        }
        char* block = next;
#ifdef MADV_POPULATE_WRITE
        // True for the first of each 32 fresh blocks, when next stands at the start of an
        // untouched slab.
        if ((next - base) % kSlabSize == 0) {
            // A slab's pages in one call, not a fault each: the same huge page where the kernel
            // gives one, else 512 small pages without 512 traps.
            ::madvise(next, kSlabSize, MADV_POPULATE_WRITE);
        }
#endif
        next += kBlockSize;
        return block;
    }
    void Give(char* block) {
        freeBlocks.push_back(block);
    }

    std::size_t SlabBytes() const {
        // Measured by how far next has moved, so it does not fall when blocks are given back.
        // After 33 fresh blocks it reports two slabs, 4 MB.
        const auto used = static_cast<std::size_t>(next - base);
        return (used + kSlabSize - 1) / kSlabSize * kSlabSize;
    }

    char* mapping = nullptr;
    std::size_t mappedSize = 0;
    char* base = nullptr;
    char* end = nullptr;
    char* next = nullptr;
    std::vector<char*> freeBlocks;
};

// The blocks of one file; what did not fit in them is in the overflow store under tailName.
struct PooledFiles::File {
    explicit File(std::shared_ptr<Pool> owner) : pool(std::move(owner)) {}
    ~File() {
        for (std::size_t k = givenBack; k < blocks.size(); ++k) {
            pool->Give(blocks[k]);
        }
    }
    // The blocks before index upTo back to the pool: a last reading has passed them.
    void GiveBackBefore(std::size_t upTo) {
        for (; givenBack < upTo; ++givenBack) {
            pool->Give(blocks[givenBack]);
            blocks[givenBack] = nullptr;
        }
    }
    File(const File&) = delete;
    File& operator=(const File&) = delete;

    std::shared_ptr<Pool> pool;
    std::vector<char*> blocks;
    std::size_t size = 0;      // bytes in the blocks
    std::size_t givenBack = 0; // blocks at the start a last reading has given back
    bool overflowed = false;
    // Set when the file is made, before any overflow, since Write needs it the moment the blocks
    // run out; Rename keeps it in step with the map.
    std::string tailName;
};

namespace {

using File = PooledFiles::File;
constexpr std::size_t kBlockSize = PooledFiles::kBlockSize;

class PooledSource final : public FileSource {
public:
    // last: the file's last reading, which gives back each block it has passed.
    PooledSource(std::shared_ptr<File> file, WorkFiles& overflow, bool last)
        : file_(std::move(file)), size_(file_->size), overflow_(overflow), last_(last) {}

    FileError Read(char* buffer, std::size_t room, std::size_t& got) override {
        got = 0;
        while (got < room && position_ < size_) {
            const std::size_t offset = position_ % kBlockSize;
            const std::size_t piece =
                std::min({room - got, kBlockSize - offset, size_ - position_});
            std::memcpy(buffer + got, file_->blocks[position_ / kBlockSize] + offset, piece);
            got += piece;
            position_ += piece;
        }
        if (last_) {
            file_->GiveBackBefore(position_ / kBlockSize);
        }
        if (got == room || !file_->overflowed) {
            return {};
        }
        if (tail_ == nullptr) {
            if (FileError error = overflow_.OpenReader(file_->tailName, tail_)) {
                return error;
            }
        }
        std::size_t more = 0;
        FileError error = tail_->Read(buffer + got, room - got, more);
        got += more;
        return error;
    }
    std::size_t SizeHint() const override { return size_; }

    // The blocks from here that lie one after the other in memory, as one piece: a file
    // written while no other grew is lent whole.
    // A last reading lends at most kLastReadPiece bytes, and first gives back the blocks of
    // the pieces it lent before.
    bool Lend(std::string_view& piece) override {
        if (last_) {
            file_->GiveBackBefore(position_ / kBlockSize);
        }
        if (position_ == size_) {
            piece = {};
            return !file_->overflowed;
        }
        const std::size_t offset = position_ % kBlockSize;
        std::size_t index = position_ / kBlockSize;
        const char* const start = file_->blocks[index] + offset;
        const char* end = file_->blocks[index] + kBlockSize;
        while (++index < file_->blocks.size() && file_->blocks[index] == end) {
            end += kBlockSize;
        }
        std::size_t length = std::min(static_cast<std::size_t>(end - start), size_ - position_);
        if (last_) {
            length = std::min(length, PooledFiles::kLastReadPiece - offset);
        }
        piece = std::string_view(start, length);
        position_ += length;
        return true;
    }

private:
    std::shared_ptr<File> file_;
    std::size_t size_;
    std::size_t position_ = 0;
    WorkFiles& overflow_;
    bool last_;
    std::unique_ptr<FileSource> tail_;
};

class PooledSink final : public FileSink {
public:
    PooledSink(std::shared_ptr<File> file, WorkFiles& overflow)
        : file_(std::move(file)), overflow_(overflow) {}

    // Must run before the first Write. If an overflowed file were left without an open tail, Write
    // would go back to filling blocks and then open the tail with Create, replacing what it held.
    FileError Open(WriteMode mode) {
        if (file_->overflowed) {
            return overflow_.OpenWriter(file_->tailName, mode, tail_);
        }
        return {};
    }

    // The rest of the last block, or a fresh block when it is full; none once the file goes on
    // in the overflow store or the budget is spent.
    std::span<char> Room() override {
        if (tail_ != nullptr) {
            return {};
        }
        const std::size_t offset = file_->size % kBlockSize;
        if (offset == 0 && file_->size == file_->blocks.size() * kBlockSize) {
            char* block = file_->pool->Take();
            if (block == nullptr) {
                return {};
            }
            file_->blocks.push_back(block);
        }
        return {file_->blocks.back() + offset, kBlockSize - offset};
    }
    void Advance(std::size_t used) override { file_->size += used; }

    FileError Write(std::string_view bytes) override {
        // Once the tail is open, no more blocks are taken, even if some have come free: readers
        // take all block bytes before the tail, so later bytes must not land in blocks.
        if (tail_ == nullptr) {
            bytes = Fill(bytes);
            if (bytes.empty()) {
                return {};
            }
            // The budget is spent: the rest of the file goes to the overflow store.
            if (FileError error = overflow_.OpenWriter(file_->tailName, WriteMode::Create, tail_)) {
                return error;
            }
            // Set after the tail has opened, so a failed open does not send readers looking for a
            // tail.
            file_->overflowed = true;
        }
        return tail_->Write(bytes);
    }

    FileError Close() override {
        if (tail_ == nullptr) {
            return {};
        }
        FileError error = tail_->Close();
        // Dropped on failure too, so a second Close has nothing left to do and succeeds.
        tail_.reset();
        return error;
    }

private:
    // Copies into the file's blocks as far as they go; gives back what is left.
    std::string_view Fill(std::string_view bytes) {
        while (!bytes.empty()) {
            const std::size_t offset = file_->size % kBlockSize;
            // A block is due when the size exactly fills those held: at 0 bytes with none, at
            // 65536 with one. As it is taken only with a byte waiting to go in, no empty block
            // ends the chain.
            if (offset == 0 && file_->size == file_->blocks.size() * kBlockSize) {
                char* block = file_->pool->Take();
                if (block == nullptr) {
                    // The size stands on a block boundary here, so the tail begins right after a
                    // full block.
                    break;
                }
                file_->blocks.push_back(block);
            }
            const std::size_t piece = std::min(bytes.size(), kBlockSize - offset);
            std::memcpy(file_->blocks.back() + offset, bytes.data(), piece);
            file_->size += piece;
            bytes.remove_prefix(piece);
        }
        return bytes;
    }

    std::shared_ptr<File> file_;
    WorkFiles& overflow_;
    std::unique_ptr<FileSink> tail_;
};

} // namespace

PooledFiles::PooledFiles(WorkFiles& overflow, std::size_t budget)
    : overflow_(overflow), pool_(std::make_shared<Pool>(budget)) {}

// Removes the tails from the overflow store, which would otherwise keep them after this store is
// gone. A destructor cannot return an error, so failures are dropped.
PooledFiles::~PooledFiles() {
    for (const auto& [name, file] : files_) {
        if (file->overflowed) {
            overflow_.Remove(file->tailName);
        }
    }
}

namespace {

// The file of that name, or why it cannot be read.
FileError FindReadable(const std::map<std::string, std::shared_ptr<File>, std::less<>>& files,
                       const PooledFiles& store, std::string_view name,
                       std::shared_ptr<File>& file) {
    const auto found = files.find(name);
    if (found == files.end()) {
        return MakeFileError(ENOENT, store.Where(name), "cannot open for reading");
    }
    if (found->second->givenBack > 0) {
        return MakeFileError(EIO, store.Where(name), "cannot open for reading",
                             "it has had its last reading");
    }
    file = found->second;
    return {};
}

} // namespace

FileError PooledFiles::OpenReader(std::string_view name, std::unique_ptr<FileSource>& source) {
    source.reset();
    std::shared_ptr<File> file;
    if (FileError error = FindReadable(files_, *this, name, file)) {
        return error;
    }
    source = std::make_unique<PooledSource>(std::move(file), overflow_, false);
    return {};
}

FileError PooledFiles::OpenLastReader(std::string_view name, std::unique_ptr<FileSource>& source) {
    source.reset();
    std::shared_ptr<File> file;
    if (FileError error = FindReadable(files_, *this, name, file)) {
        return error;
    }
    source = std::make_unique<PooledSource>(std::move(file), overflow_, true);
    return {};
}

FileError PooledFiles::OpenWriter(std::string_view name, WriteMode mode,
                                  std::unique_ptr<FileSink>& sink) {
    sink.reset();
    auto found = files_.find(name);
    // Create replaces the record instead of emptying it: sources open on the old one keep its
    // blocks. The old tail goes first, and if that fails the file stays listed as it was.
    if (found != files_.end() && mode == WriteMode::Create) {
        if (found->second->overflowed) {
            if (FileError error = overflow_.Remove(name)) {
                return error;
            }
        }
        files_.erase(found);
        found = files_.end();
    }
    if (found == files_.end()) {
        auto file = std::make_shared<File>(pool_);
        file->tailName.assign(name);
        found = files_.emplace(std::string(name), std::move(file)).first;
    }
    auto opened = std::make_unique<PooledSink>(found->second, overflow_);
    // The sink is handed over only once its tail, if there is one, is open; on failure the
    // caller's pointer stays null.
    if (FileError error = opened->Open(mode)) {
        return error;
    }
    sink = std::move(opened);
    return {};
}

FileError PooledFiles::Remove(std::string_view name) {
    const auto found = files_.find(name);
    if (found == files_.end()) {
        return {};
    }
    // The tail goes before the map entry, so after an error the file is still listed and Remove
    // can be tried again. A name that is not held counts as success.
    if (found->second->overflowed) {
        if (FileError error = overflow_.Remove(name)) {
            return error;
        }
    }
    files_.erase(found);
    return {};
}

FileError PooledFiles::Rename(std::string_view from, std::string_view to) {
    const auto found = files_.find(from);
    if (found == files_.end()) {
        return MakeFileError(ENOENT, Where(to), "cannot replace");
    }
    if (from == to) {
        return {};
    }
    // This share keeps the record and its blocks alive while the map entry is erased and entered
    // anew.
    std::shared_ptr<File> file = found->second;
    // The overflow store is changed first and the map last, so an error leaves the map as it was.
    // If the moved file has no tail but the one it replaces has, that tail is removed here, as no
    // record would refer to it any more.
    if (file->overflowed) {
        if (FileError error = overflow_.Rename(from, to)) {
            return error;
        }
    } else if (const auto target = files_.find(to);
               target != files_.end() && target->second->overflowed) {
        if (FileError error = overflow_.Remove(to)) {
            return error;
        }
    }
    file->tailName.assign(to);
    files_.erase(found);
    files_.insert_or_assign(std::string(to), std::move(file));
    return {};
}

namespace {

// The blocks' bytes, then what the overflow store holds under from, into a new file to of it.
FileError WriteWhole(const File& file, WorkFiles& overflow, std::string_view to,
                     std::string_view from) {
    std::unique_ptr<FileSink> sink;
    if (FileError error = overflow.OpenWriter(to, WriteMode::Create, sink)) {
        return error;
    }
    for (std::size_t at = 0; at < file.size; at += kBlockSize) {
        const std::size_t piece = std::min(kBlockSize, file.size - at);
        if (FileError error = sink->Write({file.blocks[at / kBlockSize], piece})) {
            return error;
        }
    }
    if (!from.empty()) {
        std::unique_ptr<FileSource> tail;
        if (FileError error = overflow.OpenReader(from, tail)) {
            return error;
        }
        std::string buffer(kBlockSize, '\0');
        std::size_t got = 0;
        do {
            if (FileError error = tail->Read(buffer.data(), buffer.size(), got)) {
                return error;
            }
            if (FileError error = sink->Write({buffer.data(), got})) {
                return error;
            }
        } while (got == buffer.size());
    }
    return sink->Close();
}

} // namespace

FileError PooledFiles::MoveToOverflow(std::string_view name) {
    const auto found = files_.find(name);
    if (found == files_.end()) {
        return {};
    }
    const std::shared_ptr<File> file = found->second;
    files_.erase(found);
    if (file->givenBack > 0) {
        if (file->overflowed) {
            overflow_.Remove(file->tailName);
        }
        return MakeFileError(EIO, Where(name), "cannot keep", "it has had its last reading");
    }
    FileError error;
    if (!file->overflowed) {
        error = WriteWhole(*file, overflow_, name, {});
    } else {
        // The part in the overflow store has the file's name: it steps aside for the whole.
        const std::string aside = file->tailName + ".tail";
        error = overflow_.Rename(file->tailName, aside);
        if (!error) {
            error = WriteWhole(*file, overflow_, name, aside);
            overflow_.Remove(aside);
        }
    }
    if (error) {
        overflow_.Remove(name); // never a part of the file under its name
    }
    return error;
}

bool PooledFiles::Exists(std::string_view name) {
    return files_.find(name) != files_.end();
}

std::size_t PooledFiles::SlabBytes() const {
    return pool_->SlabBytes();
}

} // namespace zembro::platform
