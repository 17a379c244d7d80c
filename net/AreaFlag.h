#pragma once

// The area of a zone; areas exist only in the English editions.
enum class AreaFlag { Asia = 0, America = 1, Europe = 2 };
