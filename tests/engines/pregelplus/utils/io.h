// Test-only stand-in of the engine's file layer. The engine reads and writes
// HDFS paths; here every absolute path is mapped under the local folder named
// by PREGELPLUS_ROOT ("/p/input" becomes "$PREGELPLUS_ROOT/p/input"), and no
// other file is touched.
#ifndef PREGELPLUS_STANDIN_IO_H
#define PREGELPLUS_STANDIN_IO_H

#include <dirent.h>
#include <errno.h>
#include <sys/stat.h>
#include <unistd.h>

#include "utils/global.h"

inline string standin_local_path(const string& path) {
  const char* root = getenv("PREGELPLUS_ROOT");
  if (root == NULL || *root == '\0') {
    fprintf(stderr, "pregel stand-in: PREGELPLUS_ROOT is not set; it names the folder that holds '%s'\n",
            path.c_str());
    exit(2);
  }
  if (path.empty() || path[0] != '/') {
    fprintf(stderr, "pregel stand-in: path '%s' is not absolute\n", path.c_str());
    exit(2);
  }
  return string(root) + path;
}

hdfsFS getHdfsFS() { return NULL; }

inline bool standin_is_dir(const string& local) {
  struct stat st;
  return stat(local.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

inline void standin_make_dirs(const string& local) {
  for (size_t i = 1; i <= local.size(); i++) {
    if (i == local.size() || local[i] == '/') {
      string prefix = local.substr(0, i);
      if (mkdir(prefix.c_str(), 0777) != 0 && errno != EEXIST) {
        fprintf(stderr, "pregel stand-in: cannot create '%s'\n", prefix.c_str());
        exit(2);
      }
    }
  }
}

// The plain files of a local folder with their sizes, sorted by name.
inline vector<pair<string, long long> > standin_list_files(const string& local) {
  vector<pair<string, long long> > files;
  DIR* dir = opendir(local.c_str());
  if (dir == NULL) return files;
  while (struct dirent* entry = readdir(dir)) {
    string full = local + "/" + entry->d_name;
    struct stat st;
    if (stat(full.c_str(), &st) == 0 && S_ISREG(st.st_mode))
      files.push_back(make_pair(full, (long long)st.st_size));
  }
  closedir(dir);
  sort(files.begin(), files.end());
  return files;
}

// The input folder must exist; the output folder is emptied and made again
// when forced. Like the engine, failures are printed and reported, and the
// caller ignores them.
int dirCheck(const string& input_path, const string& output_path, bool print, bool force) {
  string in = standin_local_path(input_path);
  string out = standin_local_path(output_path);
  if (!standin_is_dir(in)) {
    if (print) fprintf(stderr, "Input path \"%s\" does not exist!\n", input_path.c_str());
    return -1;
  }
  if (standin_is_dir(out)) {
    if (!force) {
      if (print) fprintf(stderr, "Output path \"%s\" exists!\n", output_path.c_str());
      return -1;
    }
    vector<pair<string, long long> > old = standin_list_files(out);
    for (size_t i = 0; i < old.size(); i++) unlink(old[i].first.c_str());
    rmdir(out.c_str());
  }
  standin_make_dirs(out);
  return 0;
}

// Lines split at '\n' only (a '\r' stays in the line); a last line without
// '\n' is still returned, an empty line as "". The returned text is writable.
struct BufferedReader {
  BufferedReader(const char* path, hdfsFS fs) : pos_(0) {
    (void)fs;
    FILE* f = fopen(path, "rb");
    if (f == NULL) {
      fprintf(stderr, "pregel stand-in: cannot read '%s'\n", path);
      exit(2);
    }
    char chunk[65536];
    size_t n;
    while ((n = fread(chunk, 1, sizeof chunk, f)) > 0) data_.insert(data_.end(), chunk, chunk + n);
    fclose(f);
    end_ = data_.size();
    data_.push_back('\0');
  }
  char* getLine() {
    if (pos_ >= end_) return NULL;
    size_t start = pos_;
    size_t nl = start;
    while (nl < end_ && data_[nl] != '\n') nl++;
    data_[nl] = '\0';
    pos_ = nl + 1;
    return &data_[start];
  }

 private:
  vector<char> data_;
  size_t end_;
  size_t pos_;
};

#ifndef PREGELPLUS_STANDIN_LINE_LIMIT
#define PREGELPLUS_STANDIN_LINE_LIMIT 1000
#endif

// Writes the part files <output>/part_<rank>_<n>; a new part starts when a
// part reaches 8 MiB, so a small run writes part_<rank>_0 only, which exists
// even when empty. write() appends the text as it is and adds nothing.
struct BufferedWriter {
  BufferedWriter(const char* path, hdfsFS fs) { open(path, fs, 0); }
  BufferedWriter(const char* path, hdfsFS fs, int me) { open(path, fs, me); }
  ~BufferedWriter() { flush(); }
  void check() {
    if (buf_.size() >= (size_t)HDFS_BLOCK_SIZE) {
      flush();
      part_++;
      start();
    }
  }
  // A text of the limit's length or longer overflowed the generated worker's
  // line buffer before it got here.
  void write(const char* content) {
    size_t len = strlen(content);
    if (len >= (size_t)PREGELPLUS_STANDIN_LINE_LIMIT) {
      fprintf(stderr, "pregel stand-in: a written text of %zu bytes overflowed a %d-byte line buffer\n", len,
              PREGELPLUS_STANDIN_LINE_LIMIT);
      abort();
    }
    buf_.append(content, len);
  }

 private:
  BufferedWriter(const BufferedWriter&);
  BufferedWriter& operator=(const BufferedWriter&);
  void open(const char* path, hdfsFS fs, int me) {
    (void)fs;
    dir_ = standin_local_path(path);
    standin_make_dirs(dir_);
    me_ = me;
    part_ = 0;
    start();
  }
  string file() const {
    char name[64];
    snprintf(name, sizeof name, "/part_%d_%d", me_, part_);
    return dir_ + name;
  }
  void start() {
    FILE* f = fopen(file().c_str(), "wb");
    if (f == NULL) {
      fprintf(stderr, "pregel stand-in: cannot write '%s'\n", file().c_str());
      exit(2);
    }
    fclose(f);
  }
  void flush() {
    FILE* f = fopen(file().c_str(), "ab");
    if (f == NULL || fwrite(buf_.data(), 1, buf_.size(), f) != buf_.size()) {
      fprintf(stderr, "pregel stand-in: cannot write '%s'\n", file().c_str());
      exit(2);
    }
    fclose(f);
    buf_.clear();
  }
  string dir_;
  int me_;
  int part_;
  string buf_;
};

#endif
