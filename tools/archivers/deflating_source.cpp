#include "deflating_source.h"

#include <fcntl.h>
#include <isa-l/crc.h>
#include <isa-l/igzip_lib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <vector>

namespace archivers {

// The fixed pieces a member is read and compressed in.
constexpr std::size_t kInputPiece = 256 * 1024;
constexpr std::size_t kOutputPiece = 128 * 1024;

struct MemberDeflater::Buffers {
  int level = kFastestLevel;
  isal_zstream stream{};
  std::vector<std::uint8_t> level_buffer;  // igzip's working memory for levels 1 to 3
  std::vector<std::uint8_t> input = std::vector<std::uint8_t>(kInputPiece);
  std::vector<std::uint8_t> output = std::vector<std::uint8_t>(kOutputPiece);
};

namespace {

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

// One member: the file, where its reading and compression stand, and what
// libzip is told about it.
struct Member {
  MemberDeflater::Buffers* buffers;
  std::string name;
  struct stat chosen {};  // as the file was when it was chosen
  int fd = -1;
  bool input_done = false;   // the whole file has been read
  bool output_done = false;  // igzip has ended the deflate stream
  std::size_t pending_from = 0;
  std::size_t pending_to = 0;  // compressed bytes in buffers->output not yet handed on
  std::uint64_t read_bytes = 0;
  std::uint64_t written_bytes = 0;
  std::uint32_t crc = 0;
  zip_error_t error{};

  void CloseFile() {
    if (fd >= 0) ::close(fd);
    fd = -1;
  }

  zip_int64_t Fail(int zip_code, int system_errno) {
    zip_error_set(&error, zip_code, system_errno);
    return -1;
  }

  zip_int64_t Open() {
    fd = ::open(name.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) return Fail(ZIP_ER_OPEN, errno);
    struct stat st;
    if (::fstat(fd, &st) != 0) return Fail(ZIP_ER_OPEN, errno);
    if (!S_ISREG(st.st_mode)) return Fail(ZIP_ER_OPEN, EINVAL);
    isal_zstream& s = buffers->stream;
    isal_deflate_init(&s);
    s.level = static_cast<std::uint32_t>(buffers->level);
    s.level_buf = buffers->level_buffer.data();
    s.level_buf_size = static_cast<std::uint32_t>(buffers->level_buffer.size());
    s.gzip_flag = IGZIP_DEFLATE;
    s.flush = NO_FLUSH;
    s.avail_in = 0;
    input_done = output_done = false;
    pending_from = pending_to = 0;
    read_bytes = written_bytes = 0;
    crc = 0;
    return 0;
  }

  // Reads the next piece of the file into the compressor's input.
  bool ReadPiece() {
    isal_zstream& s = buffers->stream;
    ssize_t n;
    do {
      n = ::read(fd, buffers->input.data(), buffers->input.size());
    } while (n < 0 && errno == EINTR);
    if (n < 0) {
      Fail(ZIP_ER_READ, errno);
      return false;
    }
    read_bytes += static_cast<std::uint64_t>(n);
    if (read_bytes > kLargestMember) {
      std::fprintf(stderr, "PKZIP: %s grew past the largest member size while being packed\n",
                   name.c_str());
      Fail(ZIP_ER_INVAL, 0);
      return false;
    }
    crc = crc32_gzip_refl(crc, buffers->input.data(), static_cast<std::uint64_t>(n));
    s.next_in = buffers->input.data();
    s.avail_in = static_cast<std::uint32_t>(n);
    input_done = n == 0;
    s.end_of_stream = input_done ? 1 : 0;
    return true;
  }

  // Runs the compressor once into the output piece.
  bool Compress() {
    isal_zstream& s = buffers->stream;
    s.next_out = buffers->output.data();
    s.avail_out = static_cast<std::uint32_t>(buffers->output.size());
    if (isal_deflate(&s) != COMP_OK) {
      Fail(ZIP_ER_INTERNAL, 0);
      return false;
    }
    pending_from = 0;
    pending_to = buffers->output.size() - s.avail_out;
    output_done = s.internal_state.state == ZSTATE_END;
    return true;
  }

  zip_int64_t Read(void* data, zip_uint64_t len) {
    auto* out = static_cast<std::uint8_t*>(data);
    zip_uint64_t given = 0;
    while (given < len) {
      if (pending_from < pending_to) {
        const std::size_t n =
            std::min<std::size_t>(pending_to - pending_from, static_cast<std::size_t>(len - given));
        std::memcpy(out + given, buffers->output.data() + pending_from, n);
        pending_from += n;
        given += n;
        continue;
      }
      if (output_done) break;
      if (buffers->stream.avail_in == 0 && !input_done && !ReadPiece()) return -1;
      if (!Compress()) return -1;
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
    st->mtime = chosen.st_mtime;
    st->size = static_cast<zip_uint64_t>(chosen.st_size);
    if (output_done && pending_from == pending_to) {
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
    a->external_file_attributes = static_cast<zip_uint32_t>(chosen.st_mode & 0xFFFF) << 16;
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
  buffers_->level_buffer.resize(LevelBufferSize(buffers_->level));
}

MemberDeflater::~MemberDeflater() = default;

zip_source_t* MemberDeflater::SourceFor(const std::string& host_name, zip_error_t* error) {
  struct stat st;
  const bool found = ::lstat(host_name.c_str(), &st) == 0;
  if (!found || !S_ISREG(st.st_mode)) {
    std::fprintf(stderr, "PKZIP: cannot read %s: %s\n", host_name.c_str(),
                 found ? "not a plain file" : std::strerror(errno));
    zip_error_set(error, ZIP_ER_OPEN, found ? 0 : errno);
    return nullptr;
  }
  if (static_cast<std::uint64_t>(st.st_size) > kLargestMember) {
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
