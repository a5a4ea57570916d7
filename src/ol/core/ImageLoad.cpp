/*
 * Loads PNG files as RGBA pixels, building each result in a local image that is moved to the
 * caller's only after the checks pass, so a failure leaves the caller's image empty.
 */
#include "ol/core/ImageLoad.h"

#include "ol/core/Util.h"

namespace ol {

bool LoadImageFile(const std::string& file, Image& out) {
    out = Image();
    Image img;
    if (!ReadPng(ResolvePath(file), img)) return false;
    if (img.Empty() || img.rgba.size() != static_cast<size_t>(img.width) * img.height * 4) {
        Log("image '" + file + "' has no pixels", "no pixels");
        return false;
    }
    out = std::move(img);
    return true;
}

bool LoadImagePair(const std::string& file, const std::string& alphaFile, Image& out) {
    out = Image();
    Image img;
    if (!LoadImageFile(file, img)) return false;
    int aw = 0, ah = 0;
    std::vector<unsigned char> grey;
    // ReadPngGrey has already logged its failure, so a message here would be a second line.
    if (!ReadPngGrey(ResolvePath(alphaFile), aw, ah, grey)) return false;
    // Equal sizes keep the alpha loop's writes inside img.rgba.
    if (aw != img.width || ah != img.height ||
        grey.size() != static_cast<size_t>(aw) * static_cast<size_t>(ah)) {
        const std::string sizes = "alpha image " + ToString(aw) + "x" + ToString(ah) +
                                  ", colour image " + ToString(img.width) + "x" +
                                  ToString(img.height);
        Log("alpha image '" + alphaFile + "' is " + ToString(aw) + "x" + ToString(ah) +
                ", colour image '" + file + "' is " + ToString(img.width) + "x" +
                ToString(img.height),
            sizes);
        return false;
    }
    // Alpha is the last of four bytes: grey[2] goes to rgba[11], replacing the colour file's own
    // alpha.
    for (size_t i = 0; i < grey.size(); ++i) img.rgba[i * 4 + 3] = grey[i];
    out = std::move(img);
    return true;
}

}  // namespace ol
