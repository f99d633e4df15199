#pragma once

#include <vector>

#include <QString>
#include <QStringList>

#include <qcoro/qcorotask.h>

// The geodata files the core reads from the home directory, copied there from the assets that
// ship beside the host when they are missing.
namespace GeoData {

struct GeoFile
{
    QString name;        // in the home directory
    QStringList assets;  // relative to the asset root, tried in order
};

// In the order of copying.
const std::vector<GeoFile> &files();

// Creates the home directory (a failure there is passed on), then copies each missing file from
// the first asset that exists under assetRoot, and finally mirrors "GEOIP.metadb" as
// "geoip.metadb" for a core that looks for the lower-case name. A failure while copying stops
// the copying with the debug line "initGeo error: ..." and is not passed on.
void copyMissing(const QString &homeDir, const QString &assetRoot);

// copyMissing for the application's home directory, with the host's folder as asset root.
QCoro::Task<void> initGeo();

} // namespace GeoData
