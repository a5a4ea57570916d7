// LeakSanitizer's exit scan with a dlopened library's thread-local block 16
// bytes into a page, where the GL driver's lands now and then. GCC 12's
// runtime takes such a block for an old glibc's block header and scans the
// two words before it as a range, which faults ("Tracer caught signal 11")
// unless ASan leaves __tls_get_addr alone (intercept_tls_get_addr=0, as
// test.sh sets it). Exits 0 when the scan survives.
#include <dlfcn.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <utility>

// Freed blocks come straight back, so that the loader's malloc can be steered.
extern "C" const char* __asan_default_options() {
    return "quarantine_size_mb=0:thread_local_quarantine_size_kb=0";
}

namespace {
void* kept[100000];  // reachable, so the scan reports no leak of its own
}  // namespace

int main() {
    void* library = dlopen(QV_TLS_LIB, RTLD_NOW);
    if (library == nullptr) return 2;
    auto touch = reinterpret_cast<void* (*)()>(dlsym(library, "TouchBlock"));
    if (touch == nullptr) return 2;
    // A block of the loader's size that starts 16 bytes into a page, freed
    // for the loader's malloc to take next.
    void* slot = nullptr;
    for (size_t i = 0; i < sizeof kept / sizeof kept[0] && slot == nullptr; ++i) {
        kept[i] = std::malloc(24);
        if ((reinterpret_cast<std::uintptr_t>(kept[i]) & 4095) == 16) std::swap(slot, kept[i]);
    }
    if (slot == nullptr) return 2;
    std::free(slot);
    const void* block = touch();
    std::printf("thread-local block %p, %s\n", block,
                block == slot ? "16 bytes into a page" : "elsewhere (not steered)");
    std::fflush(stdout);
    return 0;
}
