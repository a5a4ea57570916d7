// A library with a thread-local block of its own, which the loader gives
// each thread from malloc the first time the thread touches it, as it does
// for the GL driver's LLVM once the driver is opened.
thread_local char block[24];

extern "C" void* TouchBlock() {
    block[0] = 1;
    return block;
}
