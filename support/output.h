// One output of a program, with every write checked: standard output ("-")
// or a file.
//
// A file is written under a temporary name in its own folder (".NAME.XXXXXX",
// beside NAME, NAME cut short where the whole would be too long a name) and
// renamed into place by commit() only when it is complete, so a run that
// fails leaves no partial file and keeps whatever file was there before.
// The temporary is made, renamed and removed through a descriptor of the
// folder, so a folder moved or renamed during the run still gets its file
// and keeps no temporary.  A path that names something other than a regular file (a
// terminal, a pipe, /dev/null) is written directly, as the shell would.  A
// fatal signal removes the temporaries too (fatal_signals.h); only a kill
// that cannot be caught (SIGKILL) leaves one behind.  The first failed write
// is kept with its errno, so the message says why ("No space left on
// device", "Broken pipe").
#pragma once

#include <cstddef>
#include <string>

// Whether writing `a` and writing `b` ("-": standard output) land in the
// same file, so that one of the two outputs would be lost (the later
// rename wins, or both are mixed in one pipe).  Compares what the names
// resolve to: the device and inode of a file that exists (/dev/stdout and
// /proc/self/fd/1 are standard output's), the absolute folder and name of
// one that does not exist yet, links followed either way.  Two outputs on
// one character device (a terminal, /dev/null) do not count: each write
// reaches it as it comes.  A name that resolves nowhere (a loop of links)
// is the same as no other; opening it gives the reason.
bool same_output(const std::string& a, const std::string& b);

struct ListedTemporary;

class Output {
public:
    Output() = default;
    Output(const Output&) = delete;
    Output& operator=(const Output&) = delete;
    ~Output();  // a file never committed is removed

    // Opens `path` for writing ("-": standard output); for a file this
    // creates the temporary beside it, so a folder that is missing or cannot
    // be written is found here, before any work.  A link is followed to the
    // file it names, which is created when it does not exist yet; the link
    // itself is never replaced, and a loop of links is refused ("Too many
    // levels of symbolic links").  A folder that is append-only is refused
    // too: a finished file could never be renamed into place there, nor its
    // temporary removed.  False with problem() set.
    bool open(const std::string& path);

    // Appends to the output (buffered).  After a failure further writes are
    // dropped; ok() turns false.
    void write(const void* data, size_t size);
    void print(const char* format, ...) __attribute__((format(printf, 2, 3)));
    void put(const std::string& text) { write(text.data(), text.size()); }

    bool ok() const { return error_ == 0; }

    // Writes out what is buffered; for a file also syncs it, closes it and
    // renames it into place.  False with problem() set; a file that failed
    // is removed and the file it would have replaced is kept.
    bool commit();

    // "cannot write NAME: reason".
    const std::string& problem() const { return problem_; }

    // How messages name the output: the path, or "standard output".
    const std::string& name() const { return name_; }

private:
    void flush();
    void fail(int error);
    void discard();
    void forget_temporary();

    int fd_ = -1;
    bool owns_fd_ = false;               // false for standard output
    int folder_fd_ = -1;                 // the folder of target_ and the temporary
    std::string target_;                 // the path renamed to on commit; empty: written in place
    std::string target_base_;            // its name in the folder
    std::string temporary_;              // the temporary's name in the folder, while it exists
    ListedTemporary* listed_ = nullptr;  // where the signal handler finds its name
    std::string name_;
    std::string buffer_;
    int error_ = 0;
    std::string problem_;
};
