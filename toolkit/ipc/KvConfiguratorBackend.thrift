// The values that cross the configurator backend interface: the design manager serves them and the design-file
// manager consumes them. Field ids, wire types and optionality are the wire contract: never renumber a field,
// never change its type, only append.
//
// No field is required: a reader keeps whatever the input does not carry, and unknown ids are skipped.

namespace cpp orvia.config.ipc

// Enumerations. Their value-to-name tables are built in this order.

enum KvChoiceGuidance {
    PREFERRED = 0,
    VALID = 1,
    CONSTRAINED = 2
}

// The kind of device by which the backend lists the devices it supports; no record carries it.
enum KvDeviceType {
    MCU = 0,
    COMPANION = 1
}

enum KvErrType {
    UNSPECIFIED = 0,
    FILE_LOCKED = 1,
    INVALID_DESIGN_FILE = 2,
    ANOTHER_FILE_OPEN = 3
}

enum KvFixupAction {
    ENABLE_BLOCK = 0,
    DISABLE_BLOCK = 1,
    PARAMETER_VALUE = 2,
    REMOVE_HW_REFERENCE = 3
}

// There is no key 6.
enum KvFixupDataKey {
    LOCATION = 0,
    LOCATION_DISPLAY_NAME = 1,
    PARAM_ID = 2,
    PARAM_VALUE = 3,
    PARAM_DISPLAY_NAME = 4,
    TEMPLATE_ID = 5,
    KIT_ID = 7,
    PERFORM_MERGE = 8,
    HW_REFERENCE_TYPE = 9,
    DEVICE_ID = 10
}

enum KvDiagramType {
    ANALOG = 0,
    PACKAGE = 1,
    CLOCKS = 2,
    SMARTIO = 3
}

enum KvHwReferenceType {
    PLATFORM = 0,
    KIT = 1
}

enum KvNoticeSeverity {
    ERROR = 0,
    WARNING = 1,
    INFO = 2
}

enum KvPersonalityUpdateStatus {
    PREVIEW = 0,
    NOT_SUPPORTED = 1,
    NO_CHANGE_REQUIRED = 2,
    FAILED = 3,
    PARTIAL = 4,
    COMPLETE = 5
}

enum KvParamType {
    BOOLEAN = 0,
    NUMERIC = 1,
    CHOICE = 2,
    SIGNAL = 3,
    MUX = 4,
    CUSTOM_TOOL = 5,
    STRING = 6,
    DOC = 7,
    BLOCK = 8
}

enum KvConstraintType {
    UNRESTRICTED = 0,
    RANGE = 1,
    CHOICE = 2
}

// Errors, versions, devices and locations.

// The outcome of a backend operation; success is true exactly when the operation succeeded.
struct KvErr {
    1: bool success
    2: string message
    3: KvErrType type
}

struct KvVersion {
    1: i32 majorVersion
    2: i32 minorVersion
    3: i32 patchVersion
    4: i32 buildVersion
}

struct KvDcDevice {
    1: string mpn
    2: list<string> cores
    3: string id
    4: string displayName
}

// diagramType is present only for the categories that have a diagram.
struct KvHwResourceCategory {
    1: string displayName
    2: optional KvDiagramType diagramType
}

// One node of a device's location tree; children nest to any depth.
struct KvLocationInfo {
    1: string id
    2: string displayName
    3: list<KvLocationInfo> children
    4: string displayPath
    5: KvHwResourceCategory category
    6: string lockReason
}

struct KvHwReference {
    1: string id
    2: string name
    3: KvHwReferenceType hwType
}

// Personalities and their parameters.

struct KvPersonalityTemplate {
    1: string id
    2: string displayName
    3: string version
    4: string displayPath
}

struct KvParamChoice {
    1: string id
    2: string displayName
    3: bool visible
    4: optional KvChoiceGuidance guidance
}

struct KvParamRange {
    1: double minimum
    2: double maximum
    3: double increment
}

struct KvCustomToolInfo {
    1: string path
    2: bool modal
    3: list<string> cmdArgs
}

struct KvParam {
    1: string id
    2: string displayName
    3: string group
    4: string desc
    5: string value
    6: bool visible
    7: bool editable
    8: bool inSummary
    9: KvParamType type
    10: optional KvParamRange range
    11: list<KvParamChoice> choices
    12: optional KvCustomToolInfo customTool
    13: optional bool multiSelect
    14: optional bool emptyAllowed
    15: optional string linkText
}

// parameters is empty when a personality is handed out without them.
struct KvPersonality {
    1: string id
    2: string locationId
    3: string owningCore
    4: KvPersonalityTemplate templateData
    5: list<KvParam> parameters
    6: string defaultName
    7: string identifierName
    8: string lockReason
}

// personality is present only when the operation succeeded and the location holds one.
struct KvPersonalityResult {
    1: KvErr error
    2: optional KvPersonality personality
}

struct KvTypedValue {
    1: string value
    2: string type
}

// Notices and their fixups.

struct KvFixup {
    1: KvFixupAction action
    2: map<KvFixupDataKey, string> fixupData
    3: string description
}

struct KvNotice {
    1: list<string> ownerPath
    2: KvNoticeSeverity severity
    3: string message
    4: list<KvFixup> fixups
    5: bool isRootCause
    6: string ownerPathDisplay
}

// Constraints.

struct KvRangeConstraint {
    1: double minimum
    2: double maximum
}

// constraintRange goes with type RANGE, constraintEnum with type CHOICE.
struct KvConstraint {
    1: string paramName
    2: string targetLocationId
    3: string failureMessage
    4: KvConstraintType type
    5: optional KvRangeConstraint constraintRange
    6: list<string> constraintEnum
}

// Personality migration.

struct KvPersonalityUpdateItem {
    1: string displayName
    2: string message
    3: KvPersonalityUpdateStatus status
}

struct KvPersonalityUpdateReport {
    1: list<KvPersonalityUpdateItem> items
}

// Routes.

struct KvRouteResources {
    1: list<string> switches
    2: list<string> wires
}

struct KvDynamicSwitchInfo {
    1: string switchAlias
    2: string id
}

struct KvDynamicSwitchGroupInfo {
    1: string groupAlias
    2: list<KvDynamicSwitchInfo> switches
}

struct KvRoute {
    1: string id
    2: string displayName
    3: string routeAlias
    4: list<string> terminals
    5: KvRouteResources locked
    6: KvRouteResources unlocked
    7: list<KvDynamicSwitchGroupInfo> lockedDynamicSwitches
    8: bool reserved
    9: string reservedReason
}

struct KvRouteResult {
    1: list<KvRoute> routes
    2: KvErr error
}

// A change of one route; only the fields whose setters ran are sent.
struct KvRouteUpdate {
    1: string id
    2: optional string routeAlias
    3: optional KvRouteResources locked
    4: optional list<KvDynamicSwitchGroupInfo> lockedDynamicSwitches
}

// The backend service over these records. It is called in-process through the generated interface
// ConfiguratorBackendIf; results that are records, strings, lists or maps come back in an output argument.
// Operations name a device by its id ("MPN[index]") and take the location before the device id.
service ConfiguratorBackend {
    void shutdown(),
    void ping(),
    KvVersion getVersion(),
    KvErr openDesign(1: string path),
    KvErr createDesign(1: list<string> mpns, 2: string path),
    KvErr saveDesign(1: string path),
    KvErr closeDesign(),
    KvErr setCodeGenOverride(1: string outputDir),
    bool isModified(),
    string getDeviceLibraryHintPath(),
    bool setDeviceLibraryHintPath(1: string path),
    list<KvHwResourceCategory> getHwResourceCategories(1: string deviceId),
    // deviceType is a KvDeviceType.
    list<string> getSupportedDevices(1: i32 deviceType),
    list<KvDcDevice> getDesignDevices(),
    KvErr setDesignDevices(1: list<string> mpns),
    KvErr setExpectedDevices(1: list<string> mpns),
    KvErr verifyExpectedDevices(),
    // diagramType is a KvDiagramType.
    string getSchematicJson(1: i32 diagramType, 2: string deviceId),
    string getSchematicStylesJson(1: i32 diagramType, 2: string deviceId),
    map<string, string> getSchematicNames(1: i32 diagramType, 2: string deviceId),
    list<string> queryNames(1: bool flag, 2: i8 number, 3: string text, 4: string deviceId),
    list<KvLocationInfo> getLocations(1: string deviceId),
    set<string> getUsedLocations(1: string deviceId),
    list<KvPersonalityTemplate> getPersonalityTemplates(1: string location, 2: string deviceId),
    string getDefaultIdentifier(1: string unused, 2: string location),
    KvPersonalityResult setPersonality(1: string location, 2: string owningCore, 3: string lockReason,
                                       4: string templateId, 5: map<string, string> parameterValues,
                                       6: string deviceId),
    KvErr disablePersonality(1: string location, 2: string deviceId),
    KvPersonalityResult getPersonality(1: string location, 2: string deviceId),
    KvPersonalityResult getPersonalityInfo(1: string location, 2: string deviceId),
    KvErr setParameter(1: string location, 2: string paramId, 3: string value, 4: string deviceId),
    list<KvConstraint> getConstraints(1: string location, 2: string deviceId),
    map<string, KvTypedValue> getConfiguratorParams(1: string configurator),
    KvErr setConfiguratorCustomData(1: string configurator, 2: string text1, 3: string text2, 4: string text3),
    map<string, string> getConfiguratorCustomData(1: string configurator),
    KvErr setConfiguratorParam(1: string configurator, 2: string name, 3: string value),
    list<KvNotice> getAllNotices(),
    string getCodePreview(1: string location, 2: string deviceId),
    KvErr generateCode(1: bool waitForTools),
    string getGeneratedFilePath(1: string baseName, 2: string extension),
    KvRouteResult getRoutes(1: string deviceId),
    KvErr updateRoutes(1: KvRouteUpdate update, 2: string deviceId),
    KvErr importDesign(1: string path),
    KvPersonalityUpdateReport migratePersonalities(1: bool reportOnly),
    KvErr setAliases(1: string location, 2: string deviceId, 3: list<string> aliases),
    list<string> getAliases(1: string location, 2: string deviceId)
}
