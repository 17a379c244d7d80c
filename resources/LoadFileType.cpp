#include "resources/LoadFileType.h"

int loaderClassOf(LoadFileType type) {
    switch (type) {
        case LoadFileType::IMG:
        case LoadFileType::ATLAS:
        case LoadFileType::FONT:
            return 1;
        case LoadFileType::BUNDLE:
        case LoadFileType::FBX:
            return 2;
        case LoadFileType::MAP:
            return 3;
        case LoadFileType::BACK_B:
            return 4;
        default:
            return 0;
    }
}
