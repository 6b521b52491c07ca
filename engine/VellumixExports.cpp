// The engine library's only two exports.

#include "VellumixEngine.h"

#include <new>

using namespace kestor;

VELLUMIX_API IVellumix* VX_CreateVellumix() {
    return new (std::nothrow) VellumixEngine();
}

VELLUMIX_API void VX_DeleteVellumix(IVellumix* engine) {
    delete engine;
}
