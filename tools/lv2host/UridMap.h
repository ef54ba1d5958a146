#pragma once

#include <lv2/urid/urid.h>

#include <memory>
#include <string>
#include <vector>

/** The host's URID map and unmap features: URIs numbered from 1 in the order they are first asked for. */
class UridMap
{
public:
    UridMap();

    LV2_URID map (const std::string& uri);
    const char* unmap (LV2_URID urid) const;

    LV2_URID_Map* getMapFeature() { return &mapFeature; }
    LV2_URID_Unmap* getUnmapFeature() { return &unmapFeature; }

private:
    // Pointers handed out by unmap stay valid while the table grows.
    std::vector<std::unique_ptr<std::string>> uris;
    LV2_URID_Map mapFeature;
    LV2_URID_Unmap unmapFeature;
};
