/*
 * Asks a library loaded at run time for a movie's frame count and rate. The function pointer found
 * on the first question is kept for the life of the process, so a failed load is not tried again
 * and later questions return false at once.
 */
#include "core/playfile/MovieFacts.h"

#include <dlfcn.h>

#include <filesystem>
#include <mutex>

namespace lumi {
namespace {

// int lumi_movie_length(const char* path, int32_t* frames, int32_t* rate)
using MovieLengthFn = int (*)(const char*, int32_t*, int32_t*);

MovieLengthFn loadMovieReader() {
    static MovieLengthFn fn = nullptr;
    static std::once_flag once;
    std::call_once(once, [] {
        const char* kName = "liblumi_movie.so";
        void* handle = nullptr;
        Dl_info self{};
        // The address of a function in this library leads to the path of its file, and so to its
        // folder.
        if (dladdr(reinterpret_cast<void*>(&ReadMovieLength), &self) != 0 &&
            self.dli_fname != nullptr) {
            const auto beside = std::filesystem::path(self.dli_fname).parent_path() / kName;
            handle = dlopen(beside.c_str(), RTLD_NOW | RTLD_LOCAL);
        }
        if (handle == nullptr) handle = dlopen(kName, RTLD_NOW | RTLD_LOCAL);
        if (handle != nullptr)
            fn = reinterpret_cast<MovieLengthFn>(dlsym(handle, "lumi_movie_length"));
    });
    return fn;
}

}  // namespace

bool ReadMovieLength(const std::string& path, MovieLength& out) {
    // Cleared first, so no values of an earlier movie remain when the reader cannot be loaded.
    out = {};
    const MovieLengthFn fn = loadMovieReader();
    return fn != nullptr && fn(path.c_str(), &out.frames, &out.rate) != 0;
}

}  // namespace lumi
