#include "deflating_source.h"

#include <isa-l/crc.h>
#include <isa-l/igzip_lib.h>

#include <algorithm>
#include <cerrno>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <deque>
#include <mutex>
#include <thread>
#include <vector>

#include "host_calls.h"

namespace archivers {
namespace {

// The file type bits of a plain file (S_IFREG) in a Unix member's attributes.
constexpr zip_uint32_t kPlainFileType = 0100000;

// A file is read and deflated in pieces of this size. Each piece is a run
// of deflate blocks of its own, ended on a byte boundary (igzip's sync
// flush), so pieces deflated side by side simply follow one another in the
// member; only matches across a boundary are lost, a few bytes a piece.
constexpr std::size_t kPiece = 256 * 1024;
// Pieces deflated at once, each by a thread of its own: the work of one
// large member spreads over the machine while memory stays fixed (under a
// megabyte a piece).
constexpr unsigned kMostPiecesAtOnce = 4;

std::uint32_t LevelBufferSize(int level) {
  switch (level) {
    case 1:
      return ISAL_DEF_LVL1_DEFAULT;
    case 2:
      return ISAL_DEF_LVL2_DEFAULT;
    default:
      return ISAL_DEF_LVL3_DEFAULT;
  }
}

// A one-shot signal between two threads. Not std::binary_semaphore: the
// libstdc++ of GCC 12 can lose its wake-up where the host has no futex
// (Windows), and the waiting thread then sleeps for ever.
class Signal {
 public:
  void Release() {
    {
      const std::lock_guard<std::mutex> hold(mutex_);
      raised_ = true;
    }
    changed_.notify_one();
  }
  void Acquire() {
    std::unique_lock<std::mutex> hold(mutex_);
    changed_.wait(hold, [this] { return raised_; });
    raised_ = false;
  }

 private:
  std::mutex mutex_;
  std::condition_variable changed_;
  bool raised_ = false;
};

// One piece's buffers and compressor, and the thread that deflates it when
// several pieces are in work.
struct Piece {
  explicit Piece(int level)
      : level_buffer(LevelBufferSize(level)), input(kPiece), output(kPiece + kPiece / 8) {}

  isal_zstream stream{};
  std::vector<std::uint8_t> level_buffer;  // igzip's working memory for levels 1 to 3
  std::vector<std::uint8_t> input;
  std::vector<std::uint8_t> output;
  std::size_t input_size = 0;
  std::size_t output_size = 0;
  bool last = false;  // the member's last piece: its blocks end the deflate stream
  bool ok = false;

  // For a piece deflated by its thread: started, then done.
  bool on_thread = false;
  Signal start;
  Signal done;
  bool quit = false;
  std::thread worker;

  void Deflate(int level) {
    isal_zstream& s = stream;
    isal_deflate_init(&s);
    s.level = static_cast<std::uint32_t>(level);
    s.level_buf = level_buffer.data();
    s.level_buf_size = static_cast<std::uint32_t>(level_buffer.size());
    s.gzip_flag = IGZIP_DEFLATE;
    s.flush = last ? NO_FLUSH : SYNC_FLUSH;
    s.end_of_stream = last ? 1 : 0;
    s.next_in = input.data();
    s.avail_in = static_cast<std::uint32_t>(input_size);
    output_size = 0;
    ok = false;
    for (;;) {
      // Data that does not compress comes out a little larger than it went
      // in; the output grows for it, by a bounded amount.
      if (output_size == output.size()) output.resize(output.size() + kPiece / 8);
      s.next_out = output.data() + output_size;
      s.avail_out = static_cast<std::uint32_t>(output.size() - output_size);
      if (isal_deflate(&s) != COMP_OK) return;
      output_size = output.size() - s.avail_out;
      const bool finished =
          last ? s.internal_state.state == ZSTATE_END : (s.avail_in == 0 && s.avail_out > 0);
      if (finished) break;
    }
    ok = true;
  }
};

}  // namespace

struct MemberDeflater::Buffers {
  int level = kFastestLevel;
  unsigned ring_size = 1;
  // Made whole at the start, so a run takes the same memory whatever it packs.
  std::vector<std::unique_ptr<Piece>> ring;

  Piece& Slot(unsigned i) { return *ring[i]; }

  // Hands the piece to its thread (started the first time it is needed).
  void Post(Piece& p) {
    if (!p.worker.joinable()) {
      p.worker = std::thread([&p, level = level] {
        for (;;) {
          p.start.Acquire();
          if (p.quit) return;
          p.Deflate(level);
          p.done.Release();
        }
      });
    }
    p.on_thread = true;
    p.start.Release();
  }

  // Waits for the piece when its thread has it.
  void Collect(Piece& p) {
    if (!p.on_thread) return;
    p.done.Acquire();
    p.on_thread = false;
  }

  ~Buffers() {
    for (auto& p : ring) {
      Collect(*p);
      if (p->worker.joinable()) {
        p->quit = true;
        p->start.Release();
        p->worker.join();
      }
    }
  }
};

namespace {

// One member: the file, the pieces in work in the order they follow in the
// member, and what libzip is told about it.
struct Member {
  MemberDeflater::Buffers* buffers;
  std::string name;
  FileFacts chosen;  // as the file was when it was chosen
  int fd = -1;
  bool input_done = false;
  std::deque<Piece*> in_work;  // the front piece's output is handed on next
  unsigned next_slot = 0;
  bool front_ready = false;
  std::size_t handed = 0;  // bytes of the front piece's output handed on
  bool output_done = false;
  std::uint64_t read_bytes = 0;
  std::uint64_t written_bytes = 0;
  std::uint32_t crc = 0;
  zip_error_t error{};

  // Waits for every piece still in work, so that its buffers are free again.
  void Drain() {
    for (Piece* p : in_work) buffers->Collect(*p);
    in_work.clear();
    front_ready = false;
  }

  void CloseFile() {
    Drain();
    if (fd >= 0) archivers::CloseFile(fd);
    fd = -1;
  }

  zip_int64_t Fail(int zip_code, int system_errno) {
    zip_error_set(&error, zip_code, system_errno);
    return -1;
  }

  zip_int64_t Open() {
    fd = OpenForReading(name, false);
    if (fd < 0) return Fail(ZIP_ER_OPEN, errno);
    FileFacts facts;
    if (!FactsOf(fd, facts)) return Fail(ZIP_ER_OPEN, errno);
    if (!facts.plain) return Fail(ZIP_ER_OPEN, EINVAL);
    Drain();
    input_done = output_done = false;
    next_slot = 0;
    handed = 0;
    read_bytes = written_bytes = 0;
    crc = 0;
    return 0;
  }

  // Reads the next piece of the file, whole unless the file ends in it.
  bool ReadPiece(Piece& p) {
    p.input_size = 0;
    while (p.input_size < p.input.size()) {
      const long long n =
          ReadSome(fd, p.input.data() + p.input_size, p.input.size() - p.input_size);
      if (n < 0 && errno == EINTR) continue;
      if (n < 0) {
        Fail(ZIP_ER_READ, errno);
        return false;
      }
      if (n == 0) break;
      p.input_size += static_cast<std::size_t>(n);
    }
    read_bytes += p.input_size;
    if (read_bytes > kLargestMember) {
      std::fprintf(stderr, "PKZIP: %s grew past the largest member size while being packed\n",
                   name.c_str());
      Fail(ZIP_ER_INVAL, 0);
      return false;
    }
    crc = crc32_gzip_refl(crc, p.input.data(), p.input_size);
    // A short piece is the file's end; a full one may be followed by an
    // empty last piece, whose block only ends the stream.
    p.last = p.input_size < p.input.size();
    input_done = p.last;
    return true;
  }

  // Starts pieces until the ring is full or the file is read.
  bool StartPieces() {
    while (!input_done && in_work.size() < buffers->ring_size) {
      Piece& p = buffers->Slot(next_slot);
      next_slot = (next_slot + 1) % buffers->ring_size;
      if (!ReadPiece(p)) return false;
      in_work.push_back(&p);
      // A member of one piece, most of a packet's files, needs no thread.
      if (p.last && in_work.size() == 1) {
        p.Deflate(buffers->level);
      } else {
        buffers->Post(p);
      }
    }
    return true;
  }

  zip_int64_t Read(void* data, zip_uint64_t len) {
    auto* out = static_cast<std::uint8_t*>(data);
    zip_uint64_t given = 0;
    while (given < len && !output_done) {
      if (!front_ready) {
        if (in_work.empty() && !StartPieces()) return -1;
        Piece& front = *in_work.front();
        buffers->Collect(front);
        if (!front.ok) return Fail(ZIP_ER_INTERNAL, 0);
        front_ready = true;
        handed = 0;
      }
      Piece& front = *in_work.front();
      const std::size_t n =
          std::min<std::size_t>(front.output_size - handed, static_cast<std::size_t>(len - given));
      std::memcpy(out + given, front.output.data() + handed, n);
      handed += n;
      given += n;
      if (handed == front.output_size) {
        output_done = front.last;
        in_work.pop_front();
        front_ready = false;
        if (!StartPieces()) return -1;
      }
    }
    written_bytes += given;
    return static_cast<zip_int64_t>(given);
  }

  zip_int64_t Stat(void* data, zip_uint64_t len) {
    zip_stat_t* st = ZIP_SOURCE_GET_ARGS(zip_stat_t, data, len, &error);
    if (st == nullptr) return -1;
    zip_stat_init(st);
    st->valid = ZIP_STAT_COMP_METHOD | ZIP_STAT_ENCRYPTION_METHOD | ZIP_STAT_MTIME | ZIP_STAT_SIZE;
    st->comp_method = ZIP_CM_DEFLATE;
    st->encryption_method = ZIP_EM_NONE;
    st->mtime = static_cast<std::time_t>(chosen.mtime);
    st->size = chosen.size;
    if (output_done) {
      st->valid |= ZIP_STAT_CRC | ZIP_STAT_COMP_SIZE;
      st->size = read_bytes;
      st->crc = crc;
      st->comp_size = written_bytes;
    }
    return sizeof(zip_stat_t);
  }

  // A Unix member with the file's permission bits, as the file source of
  // libzip records them.
  zip_int64_t Attributes(void* data, zip_uint64_t len) {
    auto* a = ZIP_SOURCE_GET_ARGS(zip_file_attributes_t, data, len, &error);
    if (a == nullptr) return -1;
    a->valid |= ZIP_FILE_ATTRIBUTES_HOST_SYSTEM | ZIP_FILE_ATTRIBUTES_EXTERNAL_FILE_ATTRIBUTES;
    a->host_system = ZIP_OPSYS_UNIX;
    a->external_file_attributes = (kPlainFileType | chosen.mode) << 16;
    return 0;
  }
};

zip_int64_t MemberCallback(void* state, void* data, zip_uint64_t len, zip_source_cmd_t cmd) {
  auto* m = static_cast<Member*>(state);
  switch (cmd) {
    case ZIP_SOURCE_OPEN:
      return m->Open();
    case ZIP_SOURCE_READ:
      return m->Read(data, len);
    case ZIP_SOURCE_CLOSE:
      m->CloseFile();
      return 0;
    case ZIP_SOURCE_STAT:
      return m->Stat(data, len);
    case ZIP_SOURCE_GET_FILE_ATTRIBUTES:
      return m->Attributes(data, len);
    case ZIP_SOURCE_ERROR:
      return zip_error_to_data(&m->error, data, len);
    case ZIP_SOURCE_FREE:
      m->CloseFile();
      zip_error_fini(&m->error);
      delete m;
      return 0;
    case ZIP_SOURCE_SUPPORTS:
      return zip_source_make_command_bitmap(ZIP_SOURCE_OPEN, ZIP_SOURCE_READ, ZIP_SOURCE_CLOSE,
                                            ZIP_SOURCE_STAT, ZIP_SOURCE_GET_FILE_ATTRIBUTES,
                                            ZIP_SOURCE_ERROR, ZIP_SOURCE_FREE, -1);
    default:
      zip_error_set(&m->error, ZIP_ER_OPNOTSUPP, 0);
      return -1;
  }
}

}  // namespace

MemberDeflater::MemberDeflater(int level) : buffers_(std::make_unique<Buffers>()) {
  buffers_->level = std::clamp(level, kFastestLevel, kBestLevel);
  const unsigned cpus = std::max(1u, std::thread::hardware_concurrency());
  buffers_->ring_size = std::min(kMostPiecesAtOnce, cpus);
  for (unsigned i = 0; i < buffers_->ring_size; ++i) {
    buffers_->ring.push_back(std::make_unique<Piece>(buffers_->level));
  }
}

MemberDeflater::~MemberDeflater() = default;

zip_source_t* MemberDeflater::SourceFor(const std::string& host_name, zip_error_t* error) {
  FileFacts st;
  const bool found = EntryFactsOf(host_name, st);
  if (!found || !st.plain) {
    std::fprintf(stderr, "PKZIP: cannot read %s: %s\n", host_name.c_str(),
                 found ? "not a plain file" : std::strerror(errno));
    zip_error_set(error, ZIP_ER_OPEN, found ? 0 : errno);
    return nullptr;
  }
  if (st.size > kLargestMember) {
    std::fprintf(stderr, "PKZIP: %s is too large for a zip member (%llu bytes at most)\n",
                 host_name.c_str(), static_cast<unsigned long long>(kLargestMember));
    zip_error_set(error, ZIP_ER_INVAL, 0);
    return nullptr;
  }
  auto* member = new Member{.buffers = buffers_.get(), .name = host_name, .chosen = st};
  zip_error_init(&member->error);
  zip_source_t* source = zip_source_function_create(MemberCallback, member, error);
  if (source == nullptr) {
    std::fprintf(stderr, "PKZIP: cannot read %s: %s\n", host_name.c_str(),
                 zip_error_strerror(error));
    zip_error_fini(&member->error);
    delete member;
  }
  return source;
}

}  // namespace archivers
