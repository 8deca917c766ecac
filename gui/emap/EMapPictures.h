// The program's own pictures of the e-map (":/images/..."), drawn by the
// resource generator into "images.rcc" beside the program.
#pragma once

namespace EMapPictures {

// Registers "<program folder>/images.rcc" once; false when it is missing.
bool registerPictures();

} // namespace EMapPictures
