/*
 * Fills the shared catalogue from the server's answers and answers small questions about the
 * device and form texts. The parsing methods append to the lists, so a reload has to call
 * ClearCatalogue first. Order matters between them: addVideo makes each address from AWS and
 * compares each ID with LIKES as the record comes in, so both must be in place before ParseVideos
 * runs.
 */
#include "GlobalVarContainer.h"

#include "AppLogging.h"
#include "platform/DisplayNode.h"

#include "platform/NativeExtensions.h"
#include "platform/SystemInfo.h"
#include "utilities/CataloguePage.h"
#include "utilities/ValueConversion.h"

#include <QDebug>
#include <QDomDocument>
#include <QDomElement>
#include <QRegularExpression>
#include <array>
#include <utility>

namespace {
// Device model identifiers of the iPhones with a notch, and the model names logged for them.
const std::array<std::pair<const char*, const char*>, 6> notchModels{{
    {"iphone10,3", "iPhone X"},
    {"iphone10,6", "iPhone X"},
    {"iphone11,2", "iPhone XS"},
    {"iphone11,4", "iPhone XS Max"},
    {"iphone11,6", "iPhone XS Max"},
    {"iphone11,8", "iPhone XR"},
}};
} // namespace

// Returns true for IOS alone: for AND it sets OS_TYPE and still returns false, so Main reads
// OS_TYPE after the call. On other systems OS_TYPE keeps its value.
bool GlobalVarContainer::CheckForMac() {
    const QString version = SystemInfo::runtimeVersion();
    if (version.contains(QLatin1String("IOS"))) {
        NativeExtensions::startCore();
        OS_TYPE = QStringLiteral("IOS");
        return true;
    }
    if (version.contains(QLatin1String("AND"))) {
        NativeExtensions::startCore();
        OS_TYPE = QStringLiteral("AND");
    }
    return false;
}

bool GlobalVarContainer::isValidEmail(const QString& email) {
    static const QRegularExpression pattern(QStringLiteral("[a-z0-9._-]+@[a-z0-9.-]+\\.[a-z]{2,4}"));
    const bool valid = pattern.match(email).hasMatch();
    qCInfo(lcSwitcher).noquote() << "VALID EMAIL:" << (valid ? "true" : "false");
    return valid;
}

// Empty text and a single space fail even with min at 0; with min at 3, "ab" fails and "abc"
// passes.
bool GlobalVarContainer::Validate(const QString& text, const QString& /*s*/, double min) {
    const bool valid = !text.isEmpty() && text != QLatin1String(" ") && text.size() >= min;
    if (!valid)
        qCInfo(lcSwitcher).noquote() << "FIELD NOT VALID";
    return valid;
}

void GlobalVarContainer::ChangeColor(DisplayNode* mc, QRgb color, double a) {
    // fromRgb ignores the alpha bits of color, so the opacity comes from a alone.
    mc->setTint(QColor::fromRgb(color));
    mc->setAlpha(a);
}

bool GlobalVarContainer::DetectIOSNotch() {
    // Lower case, to match the identifiers in the table.
    const QString description = SystemInfo::osDescription().toLower();
    for (const auto& [identifier, model] : notchModels) {
        if (description.contains(QLatin1String(identifier))) {
            qCInfo(lcSwitcher).noquote() << "NOTCH DEVICE:" << model;
            return true;
        }
    }
    return false;
}

void GlobalVarContainer::ClearCatalogue() {
    // Assigns into the existing object, so the reference members and pointers to the lists, such
    // as the one CategoriesSection keeps, stay valid. Downloads and history lie outside the
    // catalogue and are kept.
    s_values.catalogue = CatalogueValues();
    VideoData::ForgetSharedWords();
}

void GlobalVarContainer::ResetAll() {
    s_values = GlobalValues();
    VideoData::ForgetSharedWords();
}

void GlobalVarContainer::ParseTaxonomies(const QJsonArray& a) {
    // The total is replaced while the three lists grow. A place missing from the array reads as
    // undefined, which gives an empty list and adds nothing.
    TOTAL_POSTS = ValueConversion::toNumber(a.at(0));
    appendEntries(CATEGORIES, a.at(1), false);
    appendEntries(SEGMENTS, a.at(2), true);
    appendEntries(TAGS, a.at(3), false);
}

void GlobalVarContainer::appendEntries(QList<TaxonomyEntry>& list, const QJsonValue& entries,
                                       bool withImage) {
    for (const auto& value : entries.toArray()) {
        const QJsonObject object = value.toObject();
        const QString title = ValueConversion::toText(object.value(QLatin1String("name")));
        // An entry without a name can be neither shown nor searched.
        if (title.isNull() || title.toUpper() == QLatin1String("NONE"))
            continue;
        // Without an image the text stays null, and the field is not looked up.
        const QString image =
            withImage ? ValueConversion::toText(object.value(QLatin1String("segment_image"))) : QString();
        const TaxonomyEntry entry(object.value(QLatin1String("id")), title, image);
        list.append(entry);
    }
}

// Reads every "vid" in every "data" directly under the root; without a root both loops end at
// once. Repeated IDs are kept, which does not matter to addVideo, as it only asks whether an ID is
// contained.
void GlobalVarContainer::ParseLikes(const QDomDocument& xml) {
    const QDomElement root = xml.documentElement();
    for (auto data = root.firstChildElement(QStringLiteral("data")); !data.isNull();
         data = data.nextSiblingElement(QStringLiteral("data")))
        for (auto vid = data.firstChildElement(QStringLiteral("vid")); !vid.isNull();
             vid = vid.nextSiblingElement(QStringLiteral("vid")))
            LIKES.append(ValueConversion::toNumber(vid.text()));
}

void GlobalVarContainer::ParseVideos(const QJsonValue& vids) {
    ParseVideos(CataloguePage::of(vids));
}

void GlobalVarContainer::ParseVideos(const CataloguePage& page) {
    // The order of the page decides the order of the catalogue and which records reach the
    // featured list first.
    for (const VideoDataPtr& video : page.records)
        addVideo(video);
}

void GlobalVarContainer::addVideo(const VideoDataPtr& video) {
    if (!video->FILENAME.isNull())
        video->FILENAME = addressOnStore(video->FILENAME);
    video->SetupSearch();
    // Checked once, on entry: a like parsed later does not bring the record into LIKED_VIDEOS.
    if (LIKES.contains(video->ID))
        LIKED_VIDEOS.append(video);
    VIDEOS.append(video);
    // The first five featured records win, counted over all pages; later ones are still in VIDEOS.
    if (video->FEATURED && FEATURED_VIDEOS.size() < FEATURED_LIMIT)
        FEATURED_VIDEOS.append(video);
}

// AWS + the part of address after its last "/".
QString GlobalVarContainer::addressOnStore(const QString& address) {
    // Without a "/" lastIndexOf gives -1, so the name starts at 0 and is the whole address. With
    // AWS "S/", "old/dir/clip.mp4" becomes "S/clip.mp4"; no separator is added, so AWS must end
    // with its own.
    const QStringView name = QStringView(address).mid(address.lastIndexOf(u'/') + 1);
    QString onStore;
    onStore.reserve(AWS.size() + name.size());
    return onStore.append(AWS).append(name);
}
