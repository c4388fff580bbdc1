// tests/support/eio_fs.c - a FUSE file system whose one file cannot be read.
//
// Mounts a folder holding "settings.xml" (a regular file of 100 bytes) whose
// every read fails with EIO, as a failing disk's would. Nothing in it can be
// created, written, renamed or removed (EROFS); each such attempt is
// appended, one line "OP PATH", to the log file given on the command line,
// so a test can tell that nothing was moved or written over.
//   eio_fs LOGFILE MOUNTPOINT [fuse options]   (runs in the foreground)
#define FUSE_USE_VERSION 31
#include <errno.h>
#include <fuse.h>
#include <stdio.h>
#include <string.h>
#include <sys/stat.h>

static const char* g_log;

static int attempt(const char* op, const char* path) {
    FILE* f = fopen(g_log, "a");
    if (f) {
        fprintf(f, "%s %s\n", op, path);
        fclose(f);
    }
    return -EROFS;
}

static int fs_getattr(const char* path, struct stat* st, struct fuse_file_info* fi) {
    (void)fi;
    memset(st, 0, sizeof *st);
    if (strcmp(path, "/") == 0) {
        st->st_mode = S_IFDIR | 0777;
        st->st_nlink = 2;
        return 0;
    }
    if (strcmp(path, "/settings.xml") == 0) {
        st->st_mode = S_IFREG | 0666;
        st->st_nlink = 1;
        st->st_size = 100;
        return 0;
    }
    return -ENOENT;
}

static int fs_readdir(const char* path, void* buf, fuse_fill_dir_t fill, off_t off,
                      struct fuse_file_info* fi, enum fuse_readdir_flags flags) {
    (void)off, (void)fi, (void)flags;
    if (strcmp(path, "/") != 0) return -ENOENT;
    fill(buf, ".", NULL, 0, 0);
    fill(buf, "..", NULL, 0, 0);
    fill(buf, "settings.xml", NULL, 0, 0);
    return 0;
}

static int fs_open(const char* path, struct fuse_file_info* fi) {
    if (strcmp(path, "/settings.xml") != 0) return -ENOENT;
    if ((fi->flags & O_ACCMODE) != O_RDONLY) return attempt("open-for-writing", path);
    fi->direct_io = 1;  // every read reaches us: no page cache
    return 0;
}

static int fs_read(const char* path, char* buf, size_t size, off_t off, struct fuse_file_info* fi) {
    (void)path, (void)buf, (void)size, (void)off, (void)fi;
    return -EIO;
}

static int fs_opendir(const char* path, struct fuse_file_info* fi) {
    (void)fi;
    return strcmp(path, "/") == 0 ? 0 : -ENOENT;
}

static int fs_create(const char* path, mode_t mode, struct fuse_file_info* fi) {
    (void)mode, (void)fi;
    return attempt("create", path);
}
static int fs_mknod(const char* path, mode_t mode, dev_t dev) {
    (void)mode, (void)dev;
    return attempt("mknod", path);
}
static int fs_mkdir(const char* path, mode_t mode) {
    (void)mode;
    return attempt("mkdir", path);
}
static int fs_unlink(const char* path) {
    return attempt("unlink", path);
}
static int fs_rmdir(const char* path) {
    return attempt("rmdir", path);
}
static int fs_rename(const char* from, const char* to, unsigned int flags) {
    (void)to, (void)flags;
    return attempt("rename", from);
}
static int fs_link(const char* from, const char* to) {
    (void)to;
    return attempt("link", from);
}
static int fs_symlink(const char* target, const char* path) {
    (void)target;
    return attempt("symlink", path);
}
static int fs_write(const char* path, const char* buf, size_t size, off_t off,
                    struct fuse_file_info* fi) {
    (void)buf, (void)size, (void)off, (void)fi;
    return attempt("write", path);
}
static int fs_truncate(const char* path, off_t size, struct fuse_file_info* fi) {
    (void)size, (void)fi;
    return attempt("truncate", path);
}
static int fs_chmod(const char* path, mode_t mode, struct fuse_file_info* fi) {
    (void)mode, (void)fi;
    return attempt("chmod", path);
}

static const struct fuse_operations kOps = {
    .getattr = fs_getattr,
    .mknod = fs_mknod,
    .mkdir = fs_mkdir,
    .unlink = fs_unlink,
    .rmdir = fs_rmdir,
    .symlink = fs_symlink,
    .rename = fs_rename,
    .link = fs_link,
    .chmod = fs_chmod,
    .truncate = fs_truncate,
    .open = fs_open,
    .read = fs_read,
    .write = fs_write,
    .opendir = fs_opendir,
    .readdir = fs_readdir,
    .create = fs_create,
};

int main(int argc, char* argv[]) {
    if (argc < 3) {
        fprintf(stderr, "usage: eio_fs LOGFILE MOUNTPOINT [fuse options]\n");
        return 2;
    }
    g_log = argv[1];
    // fuse_main sees: program, mount point, -f (foreground), the rest.
    char* args[64];
    int n = 0;
    args[n++] = argv[0];
    args[n++] = argv[2];
    args[n++] = "-f";
    for (int i = 3; i < argc && n < 63; ++i) args[n++] = argv[i];
    args[n] = NULL;
    return fuse_main(n, args, &kOps, NULL);
}
