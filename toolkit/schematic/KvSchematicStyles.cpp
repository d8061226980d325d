/*
 * Builds the shared colours, pens, styles and the empty style set as function-local statics, each
 * behind an accessor that returns a const reference. Later entries call earlier accessors for
 * their arguments, so a style pulls in the pen and colours it needs on its first call, whatever
 * order other files start up in.
 */
#include "toolkit/schematic/KvSchematicStyles.h"

namespace orvia::config_toolkit::schematic {

// The arguments go inside braces, so the type must be constructible from them in that order, and
// an empty list gives a value-initialised object. C++ makes the first initialisation of such a
// static thread-safe.
#define KV_SHARED_CONSTANT(type, name, ...)                                                                          \
    const type &name()                                                                                                 \
    {                                                                                                                  \
        static const type value { __VA_ARGS__ };                                                                        \
        return value;                                                                                                  \
    }

KV_SHARED_CONSTANT(std::string, colorGreen, "0x72ED72")
KV_SHARED_CONSTANT(std::string, colorBlack, "0x000000")
KV_SHARED_CONSTANT(std::string, colorGrey, "0x808080")
KV_SHARED_CONSTANT(std::string, colorLightGrey, "0xD3D3D3")
KV_SHARED_CONSTANT(std::string, colorOrange, "0xFFA500")
KV_SHARED_CONSTANT(std::string, colorRed, "0xFF3232")
KV_SHARED_CONSTANT(std::string, colorWhite, "0xFFFFFF")
KV_SHARED_CONSTANT(std::string, colorYellow, "0xFFFF00")
KV_SHARED_CONSTANT(std::string, colorNone, )
KV_SHARED_CONSTANT(KvShapePen, penGrey, colorGrey(), 1)
KV_SHARED_CONSTANT(KvShapePen, penBlack, colorBlack(), 1)
KV_SHARED_CONSTANT(KvShapePen, penNone, colorNone(), 0)
KV_SHARED_CONSTANT(KvShapeStyle, errorStyle, colorRed(), penGrey())
KV_SHARED_CONSTANT(KvShapeStyle, greyFillStyle, colorGrey(), penNone())
KV_SHARED_CONSTANT(KvShapeStyle, blackFillStyle, colorBlack(), penNone())
KV_SHARED_CONSTANT(KvShapeStyle, emptyStyle, colorNone(), penNone())
KV_SHARED_CONSTANT(KvShapeStyleSet, emptyStyleSet, emptyStyle(), emptyStyle(), emptyStyle(), emptyStyle())

#undef KV_SHARED_CONSTANT

} // namespace orvia::config_toolkit::schematic
