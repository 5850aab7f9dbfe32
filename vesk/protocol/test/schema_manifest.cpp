#include "schema_manifest.h"

// The suite's seven schemas as their published tables give them, written
// independently of the .proto files. One line per file, message, field, enum
// and enum value:
//   file <name> syntax=<syntax> package=<package> imports=<files> messages=<top level> enums=<top
//   level> message <full name> nested=<messages> enums=<enums> oneofs=<oneofs> map_entry=<0|1>
//   field <message> <index> <number> <name> <type> <label> <oneof|-> <packed 0|1> <tag bytes>
//   enum <full name> values=<count>
//   value <enum> <index> <name> <number>
const char* const k_schema_manifest = R"manifest(
file vesk/protocol/strell.proto syntax=proto3 package=vesk.protocol.strell imports= messages=DeviceLocation,Discover,DiscoverResult,DiscoverProgress,PeerStatus,Config,EdgeHit enums=
message vesk.protocol.strell.DeviceLocation nested= enums= oneofs= map_entry=0
field vesk.protocol.strell.DeviceLocation 0 1 device_channel uint32 singular - 0 08
field vesk.protocol.strell.DeviceLocation 1 2 self_channel uint32 singular - 0 10
message vesk.protocol.strell.Discover nested= enums= oneofs= map_entry=0
field vesk.protocol.strell.Discover 0 1 tries uint32 singular - 0 08
field vesk.protocol.strell.Discover 1 2 timeout uint32 singular - 0 10
message vesk.protocol.strell.DiscoverResult nested= enums= oneofs= map_entry=0
field vesk.protocol.strell.DiscoverResult 0 1 changed bool singular - 0 08
message vesk.protocol.strell.DiscoverProgress nested= enums=Status oneofs= map_entry=0
field vesk.protocol.strell.DiscoverProgress 0 1 status enum:vesk.protocol.strell.DiscoverProgress.Status singular - 0 08
enum vesk.protocol.strell.DiscoverProgress.Status values=5
value vesk.protocol.strell.DiscoverProgress.Status 0 DUMMY 0
value vesk.protocol.strell.DiscoverProgress.Status 1 IDLE 1
value vesk.protocol.strell.DiscoverProgress.Status 2 STARTED 2
value vesk.protocol.strell.DiscoverProgress.Status 3 FOUND 3
value vesk.protocol.strell.DiscoverProgress.Status 4 CANCELED 4
message vesk.protocol.strell.PeerStatus nested=HostConfig enums= oneofs= map_entry=0
field vesk.protocol.strell.PeerStatus 0 1 peers message:vesk.protocol.strell.PeerStatus.HostConfig repeated - 0 0a
message vesk.protocol.strell.PeerStatus.HostConfig nested= enums= oneofs= map_entry=0
field vesk.protocol.strell.PeerStatus.HostConfig 0 1 channel uint32 singular - 0 08
field vesk.protocol.strell.PeerStatus.HostConfig 1 2 keyboard_channel uint32 singular - 0 10
field vesk.protocol.strell.PeerStatus.HostConfig 2 3 id string singular - 0 1a
field vesk.protocol.strell.PeerStatus.HostConfig 3 4 enabled bool singular - 0 20
field vesk.protocol.strell.PeerStatus.HostConfig 4 5 connected bool singular - 0 28
message vesk.protocol.strell.Config nested=HostConfig enums=Arrangement oneofs= map_entry=0
field vesk.protocol.strell.Config 0 1 on bool singular - 0 08
field vesk.protocol.strell.Config 1 2 hot_corners bool singular - 0 10
field vesk.protocol.strell.Config 2 3 control_key bool singular - 0 18
field vesk.protocol.strell.Config 3 4 copy_paste bool singular - 0 20
field vesk.protocol.strell.Config 4 5 drag_drop bool singular - 0 28
field vesk.protocol.strell.Config 5 6 keyboard_link bool singular - 0 30
field vesk.protocol.strell.Config 6 7 keyboard_id string singular - 0 3a
field vesk.protocol.strell.Config 7 8 arrangement enum:vesk.protocol.strell.Config.Arrangement singular - 0 40
field vesk.protocol.strell.Config 8 9 hosts message:vesk.protocol.strell.Config.HostConfig repeated - 0 4a
message vesk.protocol.strell.Config.HostConfig nested= enums= oneofs= map_entry=0
field vesk.protocol.strell.Config.HostConfig 0 1 channel uint32 singular - 0 08
field vesk.protocol.strell.Config.HostConfig 1 2 keyboard_channel uint32 singular - 0 10
field vesk.protocol.strell.Config.HostConfig 2 3 id string singular - 0 1a
field vesk.protocol.strell.Config.HostConfig 3 4 enabled bool singular - 0 20
enum vesk.protocol.strell.Config.Arrangement values=7
value vesk.protocol.strell.Config.Arrangement 0 DUMMY 0
value vesk.protocol.strell.Config.Arrangement 1 LEFT_TOP 1
value vesk.protocol.strell.Config.Arrangement 2 RIGHT_TOP 2
value vesk.protocol.strell.Config.Arrangement 3 LEFT_BOTTOM 3
value vesk.protocol.strell.Config.Arrangement 4 RIGHT_BOTTOM 4
value vesk.protocol.strell.Config.Arrangement 5 HORIZONTAL 5
value vesk.protocol.strell.Config.Arrangement 6 VERTICAL 6
message vesk.protocol.strell.EdgeHit nested=Range,Point,Rectangle,Edge enums= oneofs= map_entry=0
field vesk.protocol.strell.EdgeHit 0 1 edge message:vesk.protocol.strell.EdgeHit.Edge singular - 0 0a
field vesk.protocol.strell.EdgeHit 1 2 position message:vesk.protocol.strell.EdgeHit.Point singular - 0 12
field vesk.protocol.strell.EdgeHit 2 3 is_ctrl_key_down bool singular - 0 18
message vesk.protocol.strell.EdgeHit.Range nested= enums= oneofs= map_entry=0
field vesk.protocol.strell.EdgeHit.Range 0 1 min int32 singular - 0 08
field vesk.protocol.strell.EdgeHit.Range 1 2 max int32 singular - 0 10
message vesk.protocol.strell.EdgeHit.Point nested= enums= oneofs= map_entry=0
field vesk.protocol.strell.EdgeHit.Point 0 1 x int32 singular - 0 08
field vesk.protocol.strell.EdgeHit.Point 1 2 y int32 singular - 0 10
message vesk.protocol.strell.EdgeHit.Rectangle nested= enums= oneofs= map_entry=0
field vesk.protocol.strell.EdgeHit.Rectangle 0 1 point message:vesk.protocol.strell.EdgeHit.Point singular - 0 0a
field vesk.protocol.strell.EdgeHit.Rectangle 1 2 width uint32 singular - 0 10
field vesk.protocol.strell.EdgeHit.Rectangle 2 3 height uint32 singular - 0 18
message vesk.protocol.strell.EdgeHit.Edge nested= enums=Type oneofs= map_entry=0
field vesk.protocol.strell.EdgeHit.Edge 0 1 type enum:vesk.protocol.strell.EdgeHit.Edge.Type singular - 0 08
field vesk.protocol.strell.EdgeHit.Edge 1 2 position int32 singular - 0 10
field vesk.protocol.strell.EdgeHit.Edge 2 3 range message:vesk.protocol.strell.EdgeHit.Range singular - 0 1a
field vesk.protocol.strell.EdgeHit.Edge 3 4 monitor message:vesk.protocol.strell.EdgeHit.Rectangle singular - 0 22
enum vesk.protocol.strell.EdgeHit.Edge.Type values=4
value vesk.protocol.strell.EdgeHit.Edge.Type 0 LEFT 0
value vesk.protocol.strell.EdgeHit.Edge.Type 1 RIGHT 1
value vesk.protocol.strell.EdgeHit.Edge.Type 2 TOP 2
value vesk.protocol.strell.EdgeHit.Edge.Type 3 BOTTOM 3
file vesk/protocol/util.proto syntax=proto3 package=vesk.protocol.util imports= messages=File,FileList,Enable,BoolValue,Time,Number,Int,RangeInt,RangeUInt,RangeFloat,AppCardQuery,String,StringList,StringBoolPair,IntBoolPair,StringBoolPairsList,Color,Easing,WinAndOrMacBool,AttributeValue,AttributeValueList,URI,URIList enums=
message vesk.protocol.util.File nested= enums= oneofs= map_entry=0
field vesk.protocol.util.File 0 1 path string singular - 0 0a
field vesk.protocol.util.File 1 2 key string singular - 0 12
message vesk.protocol.util.FileList nested= enums= oneofs= map_entry=0
field vesk.protocol.util.FileList 0 1 values message:vesk.protocol.util.File repeated - 0 0a
message vesk.protocol.util.Enable nested= enums= oneofs= map_entry=0
field vesk.protocol.util.Enable 0 1 enabled bool singular - 0 08
message vesk.protocol.util.BoolValue nested= enums= oneofs= map_entry=0
field vesk.protocol.util.BoolValue 0 1 value bool singular - 0 08
message vesk.protocol.util.Time nested= enums= oneofs= map_entry=0
field vesk.protocol.util.Time 0 1 milliseconds uint32 singular - 0 08
field vesk.protocol.util.Time 1 2 seconds uint32 singular - 0 10
field vesk.protocol.util.Time 2 3 minutes uint32 singular - 0 18
field vesk.protocol.util.Time 3 4 hours uint32 singular - 0 20
field vesk.protocol.util.Time 4 5 days uint32 singular - 0 28
field vesk.protocol.util.Time 5 6 date_time uint64 singular - 0 30
message vesk.protocol.util.Number nested= enums= oneofs= map_entry=0
field vesk.protocol.util.Number 0 1 value float singular - 0 0d
message vesk.protocol.util.Int nested= enums= oneofs= map_entry=0
field vesk.protocol.util.Int 0 1 value int32 singular - 0 08
message vesk.protocol.util.RangeInt nested= enums= oneofs= map_entry=0
field vesk.protocol.util.RangeInt 0 1 minimum int32 singular - 0 08
field vesk.protocol.util.RangeInt 1 2 maximum int32 singular - 0 10
field vesk.protocol.util.RangeInt 2 3 value int32 singular - 0 18
field vesk.protocol.util.RangeInt 3 4 step int32 singular - 0 20
message vesk.protocol.util.RangeUInt nested= enums= oneofs= map_entry=0
field vesk.protocol.util.RangeUInt 0 1 minimum uint32 singular - 0 08
field vesk.protocol.util.RangeUInt 1 2 maximum uint32 singular - 0 10
field vesk.protocol.util.RangeUInt 2 3 value uint32 singular - 0 18
field vesk.protocol.util.RangeUInt 3 4 step uint32 singular - 0 20
message vesk.protocol.util.RangeFloat nested= enums= oneofs= map_entry=0
field vesk.protocol.util.RangeFloat 0 1 minimum float singular - 0 0d
field vesk.protocol.util.RangeFloat 1 2 maximum float singular - 0 15
field vesk.protocol.util.RangeFloat 2 3 value float singular - 0 1d
field vesk.protocol.util.RangeFloat 3 4 step float singular - 0 25
message vesk.protocol.util.AppCardQuery nested= enums= oneofs= map_entry=0
field vesk.protocol.util.AppCardQuery 0 1 app_id string singular - 0 0a
field vesk.protocol.util.AppCardQuery 1 2 card_info string singular - 0 12
message vesk.protocol.util.String nested= enums= oneofs= map_entry=0
field vesk.protocol.util.String 0 1 value string singular - 0 0a
message vesk.protocol.util.StringList nested= enums= oneofs= map_entry=0
field vesk.protocol.util.StringList 0 1 values string repeated - 0 0a
message vesk.protocol.util.StringBoolPair nested= enums= oneofs= map_entry=0
field vesk.protocol.util.StringBoolPair 0 1 string_value string singular - 0 0a
field vesk.protocol.util.StringBoolPair 1 2 bool_value bool singular - 0 10
message vesk.protocol.util.IntBoolPair nested= enums= oneofs= map_entry=0
field vesk.protocol.util.IntBoolPair 0 1 int_value int32 singular - 0 08
field vesk.protocol.util.IntBoolPair 1 2 bool_value bool singular - 0 10
message vesk.protocol.util.StringBoolPairsList nested= enums= oneofs= map_entry=0
field vesk.protocol.util.StringBoolPairsList 0 1 string_bool_pair message:vesk.protocol.util.StringBoolPair repeated - 0 0a
message vesk.protocol.util.Color nested=RGBA,HSV enums= oneofs=color_types map_entry=0
field vesk.protocol.util.Color 0 1 rgba message:vesk.protocol.util.Color.RGBA singular color_types 0 0a
field vesk.protocol.util.Color 1 2 hsv message:vesk.protocol.util.Color.HSV singular color_types 0 12
field vesk.protocol.util.Color 2 3 hex string singular color_types 0 1a
field vesk.protocol.util.Color 3 4 tag string singular - 0 22
message vesk.protocol.util.Color.RGBA nested= enums= oneofs= map_entry=0
field vesk.protocol.util.Color.RGBA 0 1 red float singular - 0 0d
field vesk.protocol.util.Color.RGBA 1 2 green float singular - 0 15
field vesk.protocol.util.Color.RGBA 2 3 blue float singular - 0 1d
field vesk.protocol.util.Color.RGBA 3 4 alpha float singular - 0 25
message vesk.protocol.util.Color.HSV nested= enums= oneofs= map_entry=0
field vesk.protocol.util.Color.HSV 0 1 hue float singular - 0 0d
field vesk.protocol.util.Color.HSV 1 2 saturation float singular - 0 15
field vesk.protocol.util.Color.HSV 2 3 value float singular - 0 1d
field vesk.protocol.util.Color.HSV 3 4 alpha float singular - 0 25
message vesk.protocol.util.Easing nested= enums=Type oneofs= map_entry=0
enum vesk.protocol.util.Easing.Type values=42
value vesk.protocol.util.Easing.Type 0 LINEAR 0
value vesk.protocol.util.Easing.Type 1 INQUAD 1
value vesk.protocol.util.Easing.Type 2 OUTQUAD 2
value vesk.protocol.util.Easing.Type 3 INOUTQUAD 3
value vesk.protocol.util.Easing.Type 4 OUTINQUAD 4
value vesk.protocol.util.Easing.Type 5 INCUBIC 5
value vesk.protocol.util.Easing.Type 6 OUTCUBIC 6
value vesk.protocol.util.Easing.Type 7 INOUTCUBIC 7
value vesk.protocol.util.Easing.Type 8 OUTINCUBIC 8
value vesk.protocol.util.Easing.Type 9 INQUART 9
value vesk.protocol.util.Easing.Type 10 OUTQUART 10
value vesk.protocol.util.Easing.Type 11 INOUTQUART 11
value vesk.protocol.util.Easing.Type 12 OUTINQUART 12
value vesk.protocol.util.Easing.Type 13 INQUINT 13
value vesk.protocol.util.Easing.Type 14 OUTQUINT 14
value vesk.protocol.util.Easing.Type 15 INOUTQUINT 15
value vesk.protocol.util.Easing.Type 16 OUTINQUINT 16
value vesk.protocol.util.Easing.Type 17 INSINE 17
value vesk.protocol.util.Easing.Type 18 OUTSINE 18
value vesk.protocol.util.Easing.Type 19 INOUTSINE 19
value vesk.protocol.util.Easing.Type 20 OUTINSINE 20
value vesk.protocol.util.Easing.Type 21 INEXPO 21
value vesk.protocol.util.Easing.Type 22 OUTEXPO 22
value vesk.protocol.util.Easing.Type 23 INOUTEXPO 23
value vesk.protocol.util.Easing.Type 24 OUTINEXPO 24
value vesk.protocol.util.Easing.Type 25 INCIRC 25
value vesk.protocol.util.Easing.Type 26 OUTCIRC 26
value vesk.protocol.util.Easing.Type 27 INOUTCIRC 27
value vesk.protocol.util.Easing.Type 28 OUTINCIRC 28
value vesk.protocol.util.Easing.Type 29 INELASTIC 29
value vesk.protocol.util.Easing.Type 30 OUTELASTIC 30
value vesk.protocol.util.Easing.Type 31 INOUTELASTIC 31
value vesk.protocol.util.Easing.Type 32 OUTINELASTIC 32
value vesk.protocol.util.Easing.Type 33 INBACK 33
value vesk.protocol.util.Easing.Type 34 OUTBACK 34
value vesk.protocol.util.Easing.Type 35 INOUTBACK 35
value vesk.protocol.util.Easing.Type 36 OUTINBACK 36
value vesk.protocol.util.Easing.Type 37 INBOUNCE 37
value vesk.protocol.util.Easing.Type 38 OUTBOUNCE 38
value vesk.protocol.util.Easing.Type 39 INOUTBOUNCE 39
value vesk.protocol.util.Easing.Type 40 OUTINBOUNCE 40
value vesk.protocol.util.Easing.Type 41 NONE 255
message vesk.protocol.util.WinAndOrMacBool nested= enums= oneofs= map_entry=0
field vesk.protocol.util.WinAndOrMacBool 0 1 win bool singular - 0 08
field vesk.protocol.util.WinAndOrMacBool 1 2 mac bool singular - 0 10
message vesk.protocol.util.AttributeValue nested= enums= oneofs= map_entry=0
field vesk.protocol.util.AttributeValue 0 1 attribute string singular - 0 0a
field vesk.protocol.util.AttributeValue 1 2 value string singular - 0 12
message vesk.protocol.util.AttributeValueList nested= enums= oneofs= map_entry=0
field vesk.protocol.util.AttributeValueList 0 1 attribute_values message:vesk.protocol.util.AttributeValue repeated - 0 0a
message vesk.protocol.util.URI nested= enums= oneofs= map_entry=0
field vesk.protocol.util.URI 0 1 path string singular - 0 0a
field vesk.protocol.util.URI 1 2 key string singular - 0 12
message vesk.protocol.util.URIList nested= enums= oneofs= map_entry=0
field vesk.protocol.util.URIList 0 1 uris message:vesk.protocol.util.URI repeated - 0 0a
file vesk/protocol/application.proto syntax=proto3 package=vesk.protocol.application imports=vesk/common_protocol/settings.proto,vesk/protocol/util.proto messages=Configuration,PermissionsBackup enums=
message vesk.protocol.application.Configuration nested= enums= oneofs= map_entry=0
field vesk.protocol.application.Configuration 0 1 autolaunch message:vesk.protocol.util.BoolValue singular - 0 0a
field vesk.protocol.application.Configuration 1 2 language message:vesk.protocol.util.String singular - 0 12
field vesk.protocol.application.Configuration 2 3 onboarding_shown message:vesk.protocol.util.BoolValue singular - 0 1a
field vesk.protocol.application.Configuration 3 4 migration_shown message:vesk.protocol.util.BoolValue singular - 0 22
field vesk.protocol.application.Configuration 4 5 seen_coach_marks string repeated - 0 2a
field vesk.protocol.application.Configuration 5 7 brand message:vesk.protocol.util.String singular - 0 3a
field vesk.protocol.application.Configuration 6 8 notifications_enabled message:vesk.protocol.util.BoolValue singular - 0 42
field vesk.protocol.application.Configuration 7 9 settings_loaded_from_backup message:vesk.protocol.util.BoolValue singular - 0 4a
field vesk.protocol.application.Configuration 8 10 key_value message:vesk.protocol.settings.KeyValue repeated - 0 52
field vesk.protocol.application.Configuration 9 11 low_battery_notifications_enabled message:vesk.protocol.util.BoolValue singular - 0 5a
field vesk.protocol.application.Configuration 10 12 lock_notifications_enabled message:vesk.protocol.util.BoolValue singular - 0 62
field vesk.protocol.application.Configuration 11 13 use_system_language message:vesk.protocol.util.BoolValue singular - 0 6a
field vesk.protocol.application.Configuration 12 14 theme message:vesk.protocol.util.String singular - 0 72
field vesk.protocol.application.Configuration 13 15 use_system_theme message:vesk.protocol.util.BoolValue singular - 0 7a
field vesk.protocol.application.Configuration 14 16 mic_mute_overlay_enabled message:vesk.protocol.util.BoolValue singular - 0 8201
field vesk.protocol.application.Configuration 15 17 automatic_backup_enabled message:vesk.protocol.util.BoolValue singular - 0 8a01
field vesk.protocol.application.Configuration 16 18 user_voice message:vesk.protocol.util.AttributeValue repeated - 0 9201
field vesk.protocol.application.Configuration 17 19 macros_onboarding_shown message:vesk.protocol.util.BoolValue singular - 0 9a01
field vesk.protocol.application.Configuration 18 20 macros_user_voice message:vesk.protocol.util.AttributeValue repeated - 0 a201
field vesk.protocol.application.Configuration 19 21 macros_template_tab_banner_shown message:vesk.protocol.util.BoolValue singular - 0 aa01
field vesk.protocol.application.Configuration 20 22 macros_manage_tab_banner_shown message:vesk.protocol.util.BoolValue singular - 0 b201
field vesk.protocol.application.Configuration 21 23 macros_feature_enabled message:vesk.protocol.util.BoolValue singular - 0 ba01
field vesk.protocol.application.Configuration 22 24 macros_restore_backup_shown message:vesk.protocol.util.BoolValue singular - 0 c201
field vesk.protocol.application.Configuration 23 25 system_notification_click_view message:vesk.protocol.util.String singular - 0 ca01
field vesk.protocol.application.Configuration 24 26 macros_execution_stop_hint_shown message:vesk.protocol.util.BoolValue singular - 0 d201
field vesk.protocol.application.Configuration 25 27 star_rating_notification_enabled message:vesk.protocol.util.BoolValue singular - 0 da01
field vesk.protocol.application.Configuration 26 28 macros_cards_context_menu_shown message:vesk.protocol.util.BoolValue singular - 0 e201
field vesk.protocol.application.Configuration 27 29 macros_add_triggers_allowed message:vesk.protocol.util.BoolValue singular - 0 ea01
field vesk.protocol.application.Configuration 28 30 copied_settings_device_unit_ids string repeated - 0 f201
field vesk.protocol.application.Configuration 29 31 caprune_notification_enabled message:vesk.protocol.util.BoolValue singular - 0 fa01
message vesk.protocol.application.PermissionsBackup nested= enums= oneofs= map_entry=0
field vesk.protocol.application.PermissionsBackup 0 1 update message:vesk.protocol.util.BoolValue singular - 0 0a
field vesk.protocol.application.PermissionsBackup 1 2 backlight message:vesk.protocol.util.BoolValue singular - 0 12
file vesk/common_protocol/crash_reporting.proto syntax=proto3 package=vesk.protocol.crash_reporting imports= messages=Status,ManualEvent,UserInfo enums=
message vesk.protocol.crash_reporting.Status nested= enums= oneofs= map_entry=0
field vesk.protocol.crash_reporting.Status 0 1 enabled bool singular - 0 08
field vesk.protocol.crash_reporting.Status 1 2 user_prompted bool singular - 0 10
field vesk.protocol.crash_reporting.Status 2 3 version_number string singular - 0 1a
message vesk.protocol.crash_reporting.ManualEvent nested= enums=Action oneofs= map_entry=0
field vesk.protocol.crash_reporting.ManualEvent 0 1 action enum:vesk.protocol.crash_reporting.ManualEvent.Action singular - 0 08
field vesk.protocol.crash_reporting.ManualEvent 1 2 message string singular - 0 12
field vesk.protocol.crash_reporting.ManualEvent 2 3 attachments string repeated - 0 1a
enum vesk.protocol.crash_reporting.ManualEvent.Action values=3
value vesk.protocol.crash_reporting.ManualEvent.Action 0 INVALID 0
value vesk.protocol.crash_reporting.ManualEvent.Action 1 SEND 1
value vesk.protocol.crash_reporting.ManualEvent.Action 2 CANCEL 2
message vesk.protocol.crash_reporting.UserInfo nested= enums= oneofs= map_entry=0
field vesk.protocol.crash_reporting.UserInfo 0 1 user_id string singular - 0 0a
field vesk.protocol.crash_reporting.UserInfo 1 2 user_name string singular - 0 12
field vesk.protocol.crash_reporting.UserInfo 2 3 femp_id string singular - 0 1a
field vesk.protocol.crash_reporting.UserInfo 3 4 analytics_id string singular - 0 22
field vesk.protocol.crash_reporting.UserInfo 4 5 ubclient_id string singular - 0 2a
file vesk/common_protocol/settings.proto syntax=proto3 package=vesk.protocol.settings imports= messages=KeyValue,Event,Error enums=
message vesk.protocol.settings.KeyValue nested= enums= oneofs=value map_entry=0
field vesk.protocol.settings.KeyValue 0 1 key string singular - 0 0a
field vesk.protocol.settings.KeyValue 1 2 created_time string singular - 0 12
field vesk.protocol.settings.KeyValue 2 3 last_modified_time string singular - 0 1a
field vesk.protocol.settings.KeyValue 3 4 bool_value bool singular value 0 20
field vesk.protocol.settings.KeyValue 4 5 double_value double singular value 0 29
field vesk.protocol.settings.KeyValue 5 6 int_value int64 singular value 0 30
field vesk.protocol.settings.KeyValue 6 7 string_value string singular value 0 3a
message vesk.protocol.settings.Event nested= enums=Action oneofs= map_entry=0
field vesk.protocol.settings.Event 0 1 action enum:vesk.protocol.settings.Event.Action singular - 0 08
field vesk.protocol.settings.Event 1 2 old_setting message:vesk.protocol.settings.KeyValue singular - 0 12
field vesk.protocol.settings.Event 2 3 new_setting message:vesk.protocol.settings.KeyValue singular - 0 1a
enum vesk.protocol.settings.Event.Action values=4
value vesk.protocol.settings.Event.Action 0 INVALID 0
value vesk.protocol.settings.Event.Action 1 UPDATED 1
value vesk.protocol.settings.Event.Action 2 ADDED 2
value vesk.protocol.settings.Event.Action 3 DELETED 3
message vesk.protocol.settings.Error nested= enums=Code oneofs= map_entry=0
field vesk.protocol.settings.Error 0 1 code enum:vesk.protocol.settings.Error.Code singular - 0 08
enum vesk.protocol.settings.Error.Code values=3
value vesk.protocol.settings.Error.Code 0 UNKNOWN 0
value vesk.protocol.settings.Error.Code 1 PERMISSIONS 1
value vesk.protocol.settings.Error.Code 2 LOW_DISK_SPACE 2
file vesk/common_protocol/updates.proto syntax=proto3 package=vesk.protocol.updates imports=google/protobuf/any.proto messages=Status,Channel,PeriodicCheck,Signature,SignaturesLegacy,Signatures,Depot,DepositoryVersion,ContentRequest,MultipleContentRequest,DepotList,LegacyDepository,Depository,PackageNameList,EnableUpdate,InstallUpdate,KeyStatus,DepositoryInfo,Configuration,Key,AccessGroup,AccessTimestamp,RegionCondition,FeatureConditions,FeatureConfig,FeaturesCache,Settings,UpdaterServiceInstall,RestartRequest enums=
message vesk.protocol.updates.Status nested=Progress enums=State,ProgressType oneofs= map_entry=0
field vesk.protocol.updates.Status 0 1 state enum:vesk.protocol.updates.Status.State singular - 0 08
field vesk.protocol.updates.Status 1 2 progress message:vesk.protocol.updates.Status.Progress singular - 0 12
field vesk.protocol.updates.Status 2 3 error_code int32 singular - 0 18
field vesk.protocol.updates.Status 3 4 error_message string singular - 0 22
field vesk.protocol.updates.Status 4 5 retry_countdown uint32 singular - 0 28
message vesk.protocol.updates.Status.Progress nested= enums= oneofs= map_entry=0
field vesk.protocol.updates.Status.Progress 0 1 percent float singular - 0 0d
field vesk.protocol.updates.Status.Progress 1 2 rate float singular - 0 15
field vesk.protocol.updates.Status.Progress 2 3 download_size uint64 singular - 0 18
field vesk.protocol.updates.Status.Progress 3 4 expected_size uint64 singular - 0 20
field vesk.protocol.updates.Status.Progress 4 5 type enum:vesk.protocol.updates.Status.ProgressType singular - 0 28
enum vesk.protocol.updates.Status.State values=14
value vesk.protocol.updates.Status.State 0 INVALID 0
value vesk.protocol.updates.Status.State 1 INITIALIZING 1
value vesk.protocol.updates.Status.State 2 NO_UPDATES 2
value vesk.protocol.updates.Status.State 3 CHECKING_FOR_UPDATES 3
value vesk.protocol.updates.Status.State 4 UPDATE_AVAILABLE 4
value vesk.protocol.updates.Status.State 5 FEATURE_KEYS_AVAILABLE 5
value vesk.protocol.updates.Status.State 6 UPDATE_DOWNLOADING 6
value vesk.protocol.updates.Status.State 7 UPDATE_UNPACKING 7
value vesk.protocol.updates.Status.State 8 UPDATE_READY 8
value vesk.protocol.updates.Status.State 9 UPDATE_INSTALLING 9
value vesk.protocol.updates.Status.State 10 RESTARTING 10
value vesk.protocol.updates.Status.State 11 DEPOTS_DOWNLOADING 11
value vesk.protocol.updates.Status.State 12 UPDATER_ERROR 12
value vesk.protocol.updates.Status.State 13 UNSUPPORTED_OS_ERROR 13
enum vesk.protocol.updates.Status.ProgressType values=2
value vesk.protocol.updates.Status.ProgressType 0 DOWNLOAD 0
value vesk.protocol.updates.Status.ProgressType 1 UNCOMPRESS 1
message vesk.protocol.updates.Channel nested= enums= oneofs= map_entry=0
field vesk.protocol.updates.Channel 0 1 pipeline_host string singular - 0 0a
field vesk.protocol.updates.Channel 1 2 name string singular - 0 12
field vesk.protocol.updates.Channel 2 3 password string singular - 0 1a
field vesk.protocol.updates.Channel 3 4 access_groups string repeated - 0 22
message vesk.protocol.updates.PeriodicCheck nested= enums= oneofs= map_entry=0
field vesk.protocol.updates.PeriodicCheck 0 1 check_periodically bool singular - 0 08
field vesk.protocol.updates.PeriodicCheck 1 2 interval_in_seconds uint32 singular - 0 10
field vesk.protocol.updates.PeriodicCheck 2 3 next_check_due_date string singular - 0 1a
field vesk.protocol.updates.PeriodicCheck 3 4 download_automatically bool singular - 0 20
field vesk.protocol.updates.PeriodicCheck 4 5 next_check_due_timestamp string singular - 0 2a
message vesk.protocol.updates.Signature nested= enums= oneofs= map_entry=0
field vesk.protocol.updates.Signature 0 1 signature string singular - 0 0a
message vesk.protocol.updates.SignaturesLegacy nested= enums= oneofs= map_entry=0
field vesk.protocol.updates.SignaturesLegacy 0 1 version uint32 singular - 0 08
field vesk.protocol.updates.SignaturesLegacy 1 2 signatures string repeated - 0 12
message vesk.protocol.updates.Signatures nested= enums= oneofs= map_entry=0
field vesk.protocol.updates.Signatures 0 1 version uint32 singular - 0 08
field vesk.protocol.updates.Signatures 1 2 signatures message:vesk.protocol.updates.Signature repeated - 0 12
message vesk.protocol.updates.Depot nested=LegacyDepot,DownloadContext,Info,Reinstall,InstallStatus enums=State,Usage oneofs= map_entry=0
field vesk.protocol.updates.Depot 0 1 name string singular - 0 0a
field vesk.protocol.updates.Depot 1 2 state enum:vesk.protocol.updates.Depot.State singular - 0 10
field vesk.protocol.updates.Depot 2 3 url string singular - 0 1a
field vesk.protocol.updates.Depot 3 4 cipher_suite string singular - 0 22
field vesk.protocol.updates.Depot 4 5 iv string singular - 0 2a
field vesk.protocol.updates.Depot 5 6 key string singular - 0 32
field vesk.protocol.updates.Depot 6 7 mac string singular - 0 3a
field vesk.protocol.updates.Depot 7 8 size uint64 singular - 0 40
field vesk.protocol.updates.Depot 8 9 local_folder string singular - 0 4a
field vesk.protocol.updates.Depot 9 10 files string repeated - 0 52
field vesk.protocol.updates.Depot 10 11 depends_on string repeated - 0 5a
field vesk.protocol.updates.Depot 11 12 required bool singular - 0 60
field vesk.protocol.updates.Depot 12 13 signatures message:vesk.protocol.updates.Signatures singular - 0 6a
message vesk.protocol.updates.Depot.LegacyDepot nested= enums= oneofs= map_entry=0
field vesk.protocol.updates.Depot.LegacyDepot 0 1 name string singular - 0 0a
field vesk.protocol.updates.Depot.LegacyDepot 1 2 state enum:vesk.protocol.updates.Depot.State singular - 0 10
field vesk.protocol.updates.Depot.LegacyDepot 2 3 url string singular - 0 1a
field vesk.protocol.updates.Depot.LegacyDepot 3 4 cipher_suite string singular - 0 22
field vesk.protocol.updates.Depot.LegacyDepot 4 5 iv string singular - 0 2a
field vesk.protocol.updates.Depot.LegacyDepot 5 6 key string singular - 0 32
field vesk.protocol.updates.Depot.LegacyDepot 6 7 mac string singular - 0 3a
field vesk.protocol.updates.Depot.LegacyDepot 7 8 size uint64 singular - 0 40
field vesk.protocol.updates.Depot.LegacyDepot 8 9 local_folder string singular - 0 4a
field vesk.protocol.updates.Depot.LegacyDepot 9 10 files string repeated - 0 52
field vesk.protocol.updates.Depot.LegacyDepot 10 11 depends_on string repeated - 0 5a
field vesk.protocol.updates.Depot.LegacyDepot 11 12 required bool singular - 0 60
field vesk.protocol.updates.Depot.LegacyDepot 12 13 signatures message:vesk.protocol.updates.SignaturesLegacy singular - 0 6a
message vesk.protocol.updates.Depot.DownloadContext nested= enums= oneofs= map_entry=0
field vesk.protocol.updates.Depot.DownloadContext 0 1 build_id string singular - 0 0a
field vesk.protocol.updates.Depot.DownloadContext 1 2 depot_name string singular - 0 12
field vesk.protocol.updates.Depot.DownloadContext 2 3 url string singular - 0 1a
field vesk.protocol.updates.Depot.DownloadContext 3 4 cipher_suite string singular - 0 22
field vesk.protocol.updates.Depot.DownloadContext 4 5 iv string singular - 0 2a
field vesk.protocol.updates.Depot.DownloadContext 5 6 key string singular - 0 32
field vesk.protocol.updates.Depot.DownloadContext 6 7 mac string singular - 0 3a
field vesk.protocol.updates.Depot.DownloadContext 7 8 size uint64 singular - 0 40
field vesk.protocol.updates.Depot.DownloadContext 8 9 local_folder string singular - 0 4a
field vesk.protocol.updates.Depot.DownloadContext 9 10 downloaded_temp_file_path string singular - 0 52
field vesk.protocol.updates.Depot.DownloadContext 10 11 files string repeated - 0 5a
field vesk.protocol.updates.Depot.DownloadContext 11 12 usage enum:vesk.protocol.updates.Depot.Usage singular - 0 60
field vesk.protocol.updates.Depot.DownloadContext 12 13 signatures message:vesk.protocol.updates.Signatures singular - 0 6a
message vesk.protocol.updates.Depot.Info nested= enums= oneofs= map_entry=0
field vesk.protocol.updates.Depot.Info 0 1 name string singular - 0 0a
field vesk.protocol.updates.Depot.Info 1 2 state enum:vesk.protocol.updates.Depot.State singular - 0 10
field vesk.protocol.updates.Depot.Info 2 3 local_folder string singular - 0 1a
field vesk.protocol.updates.Depot.Info 3 4 build_id string singular - 0 22
field vesk.protocol.updates.Depot.Info 4 5 files string repeated - 0 2a
message vesk.protocol.updates.Depot.Reinstall nested=CustomTagsEntry enums= oneofs= map_entry=0
field vesk.protocol.updates.Depot.Reinstall 0 1 name string singular - 0 0a
field vesk.protocol.updates.Depot.Reinstall 1 2 build_id string singular - 0 12
field vesk.protocol.updates.Depot.Reinstall 2 3 custom_tags message:vesk.protocol.updates.Depot.Reinstall.CustomTagsEntry map - 0 1a
field vesk.protocol.updates.Depot.Reinstall 3 4 file_groups string repeated - 0 22
field vesk.protocol.updates.Depot.Reinstall 4 5 skip_launchables bool singular - 0 28
message vesk.protocol.updates.Depot.Reinstall.CustomTagsEntry nested= enums= oneofs= map_entry=1
field vesk.protocol.updates.Depot.Reinstall.CustomTagsEntry 0 1 key string singular - 0 0a
field vesk.protocol.updates.Depot.Reinstall.CustomTagsEntry 1 2 value string singular - 0 12
message vesk.protocol.updates.Depot.InstallStatus nested= enums=InstallState oneofs= map_entry=0
field vesk.protocol.updates.Depot.InstallStatus 0 1 depot_name string singular - 0 0a
field vesk.protocol.updates.Depot.InstallStatus 1 2 state enum:vesk.protocol.updates.Depot.InstallStatus.InstallState singular - 0 10
enum vesk.protocol.updates.Depot.InstallStatus.InstallState values=3
value vesk.protocol.updates.Depot.InstallStatus.InstallState 0 INVALID 0
value vesk.protocol.updates.Depot.InstallStatus.InstallState 1 INSTALLING 1
value vesk.protocol.updates.Depot.InstallStatus.InstallState 2 COMPLETED 2
enum vesk.protocol.updates.Depot.State values=11
value vesk.protocol.updates.Depot.State 0 INVALID 0
value vesk.protocol.updates.Depot.State 1 LOCKED 1
value vesk.protocol.updates.Depot.State 2 ABSENT 2
value vesk.protocol.updates.Depot.State 3 REQUESTED 3
value vesk.protocol.updates.Depot.State 4 DOWNLOADING_SIGNATURE 9
value vesk.protocol.updates.Depot.State 5 SIGNATURE_PRESENT 10
value vesk.protocol.updates.Depot.State 6 DOWNLOADING 4
value vesk.protocol.updates.Depot.State 7 DOWNLOADED 5
value vesk.protocol.updates.Depot.State 8 VERIFYING 6
value vesk.protocol.updates.Depot.State 9 VERIFIED 7
value vesk.protocol.updates.Depot.State 10 PRESENT 8
enum vesk.protocol.updates.Depot.Usage values=3
value vesk.protocol.updates.Depot.Usage 0 INVALID_USAGE 0
value vesk.protocol.updates.Depot.Usage 1 CURRENT 1
value vesk.protocol.updates.Depot.Usage 2 NEXT 2
message vesk.protocol.updates.DepositoryVersion nested= enums= oneofs= map_entry=0
field vesk.protocol.updates.DepositoryVersion 0 1 version enum:vesk.protocol.updates.Depot.Usage singular - 0 08
message vesk.protocol.updates.ContentRequest nested= enums=Type oneofs= map_entry=0
field vesk.protocol.updates.ContentRequest 0 1 type enum:vesk.protocol.updates.ContentRequest.Type singular - 0 08
field vesk.protocol.updates.ContentRequest 1 2 pipeline_url string singular - 0 12
field vesk.protocol.updates.ContentRequest 2 3 local_url string singular - 0 1a
field vesk.protocol.updates.ContentRequest 3 4 content bytes singular - 0 22
enum vesk.protocol.updates.ContentRequest.Type values=2
value vesk.protocol.updates.ContentRequest.Type 0 FILE 0
value vesk.protocol.updates.ContentRequest.Type 1 ROOT_JSON_FILE 1
message vesk.protocol.updates.MultipleContentRequest nested= enums= oneofs= map_entry=0
field vesk.protocol.updates.MultipleContentRequest 0 1 content_items message:vesk.protocol.updates.ContentRequest repeated - 0 0a
message vesk.protocol.updates.DepotList nested= enums= oneofs= map_entry=0
field vesk.protocol.updates.DepotList 0 1 depot message:vesk.protocol.updates.Depot.Info repeated - 0 0a
message vesk.protocol.updates.LegacyDepository nested= enums= oneofs= map_entry=0
field vesk.protocol.updates.LegacyDepository 0 1 version string singular - 0 0a
field vesk.protocol.updates.LegacyDepository 1 2 build_id string singular - 0 12
field vesk.protocol.updates.LegacyDepository 2 3 branch string singular - 0 1a
field vesk.protocol.updates.LegacyDepository 3 4 access_group string singular - 0 22
field vesk.protocol.updates.LegacyDepository 4 5 region string singular - 0 2a
field vesk.protocol.updates.LegacyDepository 5 6 depots message:vesk.protocol.updates.Depot.LegacyDepot repeated - 0 32
message vesk.protocol.updates.Depository nested= enums= oneofs= map_entry=0
field vesk.protocol.updates.Depository 0 1 version string singular - 0 0a
field vesk.protocol.updates.Depository 1 2 build_id string singular - 0 12
field vesk.protocol.updates.Depository 2 3 branch string singular - 0 1a
field vesk.protocol.updates.Depository 3 4 access_group string singular - 0 22
field vesk.protocol.updates.Depository 4 5 region string singular - 0 2a
field vesk.protocol.updates.Depository 5 6 depots message:vesk.protocol.updates.Depot repeated - 0 32
field vesk.protocol.updates.Depository 6 7 lockdown_name string singular - 0 3a
field vesk.protocol.updates.Depository 7 8 app_id string singular - 0 42
message vesk.protocol.updates.PackageNameList nested= enums= oneofs= map_entry=0
field vesk.protocol.updates.PackageNameList 0 1 names string repeated - 0 0a
message vesk.protocol.updates.EnableUpdate nested= enums= oneofs= map_entry=0
field vesk.protocol.updates.EnableUpdate 0 1 enabled bool singular - 0 08
field vesk.protocol.updates.EnableUpdate 1 2 reset_to_defaults bool singular - 0 10
message vesk.protocol.updates.InstallUpdate nested= enums= oneofs= map_entry=0
field vesk.protocol.updates.InstallUpdate 0 1 is_automatic bool singular - 0 08
message vesk.protocol.updates.KeyStatus nested= enums=Status oneofs= map_entry=0
field vesk.protocol.updates.KeyStatus 0 1 status enum:vesk.protocol.updates.KeyStatus.Status singular - 0 08
enum vesk.protocol.updates.KeyStatus.Status values=3
value vesk.protocol.updates.KeyStatus.Status 0 FAILED 0
value vesk.protocol.updates.KeyStatus.Status 1 NO_NEW_KEYS 1
value vesk.protocol.updates.KeyStatus.Status 2 FEATURE_KEYS_AVAILABLE 2
message vesk.protocol.updates.DepositoryInfo nested= enums= oneofs= map_entry=0
field vesk.protocol.updates.DepositoryInfo 0 1 version string singular - 0 0a
field vesk.protocol.updates.DepositoryInfo 1 2 build_id string singular - 0 12
field vesk.protocol.updates.DepositoryInfo 2 3 branch string singular - 0 1a
field vesk.protocol.updates.DepositoryInfo 3 4 app_id string singular - 0 22
message vesk.protocol.updates.Configuration nested= enums= oneofs= map_entry=0
field vesk.protocol.updates.Configuration 0 1 schema_version uint32 singular - 0 08
field vesk.protocol.updates.Configuration 1 2 is_transferred bool singular - 0 10
message vesk.protocol.updates.Key nested= enums= oneofs= map_entry=0
field vesk.protocol.updates.Key 0 1 name string singular - 0 0a
field vesk.protocol.updates.Key 1 2 version uint32 singular - 0 10
field vesk.protocol.updates.Key 2 3 last_modified uint64 singular - 0 18
field vesk.protocol.updates.Key 3 4 key string singular - 0 22
message vesk.protocol.updates.AccessGroup nested= enums= oneofs= map_entry=0
field vesk.protocol.updates.AccessGroup 0 1 access_group string singular - 0 0a
field vesk.protocol.updates.AccessGroup 1 2 last_modified uint64 singular - 0 10
field vesk.protocol.updates.AccessGroup 2 3 keys message:vesk.protocol.updates.Key repeated - 0 1a
message vesk.protocol.updates.AccessTimestamp nested= enums= oneofs= map_entry=0
field vesk.protocol.updates.AccessTimestamp 0 1 last_modified uint64 singular - 0 08
message vesk.protocol.updates.RegionCondition nested= enums=ConditionType oneofs= map_entry=0
field vesk.protocol.updates.RegionCondition 0 1 codes string repeated - 0 0a
field vesk.protocol.updates.RegionCondition 1 2 type enum:vesk.protocol.updates.RegionCondition.ConditionType singular - 0 10
enum vesk.protocol.updates.RegionCondition.ConditionType values=3
value vesk.protocol.updates.RegionCondition.ConditionType 0 INVALID 0
value vesk.protocol.updates.RegionCondition.ConditionType 1 ALLOW 1
value vesk.protocol.updates.RegionCondition.ConditionType 2 RESTRICT 2
message vesk.protocol.updates.FeatureConditions nested=ArchitectureFilter,Flag enums=Platform oneofs= map_entry=0
field vesk.protocol.updates.FeatureConditions 0 1 region message:vesk.protocol.updates.RegionCondition singular - 0 0a
field vesk.protocol.updates.FeatureConditions 1 2 flag_must_be_enabled message:vesk.protocol.updates.FeatureConditions.Flag singular - 0 12
field vesk.protocol.updates.FeatureConditions 2 3 platform_only enum:vesk.protocol.updates.FeatureConditions.Platform singular - 0 18
field vesk.protocol.updates.FeatureConditions 3 4 platform_arch message:vesk.protocol.updates.FeatureConditions.ArchitectureFilter singular - 0 22
message vesk.protocol.updates.FeatureConditions.ArchitectureFilter nested= enums=ConditionType,Architecture oneofs= map_entry=0
field vesk.protocol.updates.FeatureConditions.ArchitectureFilter 0 1 architectures enum:vesk.protocol.updates.FeatureConditions.ArchitectureFilter.Architecture repeated - 1 0a
field vesk.protocol.updates.FeatureConditions.ArchitectureFilter 1 2 type enum:vesk.protocol.updates.FeatureConditions.ArchitectureFilter.ConditionType singular - 0 10
enum vesk.protocol.updates.FeatureConditions.ArchitectureFilter.ConditionType values=3
value vesk.protocol.updates.FeatureConditions.ArchitectureFilter.ConditionType 0 INVALID 0
value vesk.protocol.updates.FeatureConditions.ArchitectureFilter.ConditionType 1 ALLOW 1
value vesk.protocol.updates.FeatureConditions.ArchitectureFilter.ConditionType 2 RESTRICT 2
enum vesk.protocol.updates.FeatureConditions.ArchitectureFilter.Architecture values=3
value vesk.protocol.updates.FeatureConditions.ArchitectureFilter.Architecture 0 ANY 0
value vesk.protocol.updates.FeatureConditions.ArchitectureFilter.Architecture 1 X64 1
value vesk.protocol.updates.FeatureConditions.ArchitectureFilter.Architecture 2 ARM64 2
message vesk.protocol.updates.FeatureConditions.Flag nested= enums= oneofs= map_entry=0
field vesk.protocol.updates.FeatureConditions.Flag 0 1 flag string singular - 0 0a
field vesk.protocol.updates.FeatureConditions.Flag 1 2 default bool singular - 0 10
enum vesk.protocol.updates.FeatureConditions.Platform values=3
value vesk.protocol.updates.FeatureConditions.Platform 0 any 0
value vesk.protocol.updates.FeatureConditions.Platform 1 win 1
value vesk.protocol.updates.FeatureConditions.Platform 2 osx 2
message vesk.protocol.updates.FeatureConfig nested=Actions,Item enums= oneofs= map_entry=0
field vesk.protocol.updates.FeatureConfig 0 1 configurations message:vesk.protocol.updates.FeatureConfig.Item repeated - 0 0a
message vesk.protocol.updates.FeatureConfig.Actions nested= enums= oneofs= map_entry=0
field vesk.protocol.updates.FeatureConfig.Actions 0 1 conditional_depots string repeated - 0 0a
field vesk.protocol.updates.FeatureConfig.Actions 1 2 add_feature_flags string repeated - 0 12
message vesk.protocol.updates.FeatureConfig.Item nested= enums= oneofs= map_entry=0
field vesk.protocol.updates.FeatureConfig.Item 0 1 name string singular - 0 0a
field vesk.protocol.updates.FeatureConfig.Item 1 2 conditions message:vesk.protocol.updates.FeatureConditions singular - 0 12
field vesk.protocol.updates.FeatureConfig.Item 2 3 actions message:vesk.protocol.updates.FeatureConfig.Actions singular - 0 1a
message vesk.protocol.updates.FeaturesCache nested= enums= oneofs= map_entry=0
field vesk.protocol.updates.FeaturesCache 0 1 region string singular - 0 0a
field vesk.protocol.updates.FeaturesCache 1 2 feature_flags string repeated - 0 12
message vesk.protocol.updates.Settings nested= enums= oneofs= map_entry=0
field vesk.protocol.updates.Settings 0 1 settings_json string singular - 0 0a
message vesk.protocol.updates.UpdaterServiceInstall nested= enums=InstallMode,State oneofs= map_entry=0
field vesk.protocol.updates.UpdaterServiceInstall 0 1 install_mode enum:vesk.protocol.updates.UpdaterServiceInstall.InstallMode singular - 0 08
field vesk.protocol.updates.UpdaterServiceInstall 1 2 is_managed bool singular - 0 10
field vesk.protocol.updates.UpdaterServiceInstall 2 3 installation_state enum:vesk.protocol.updates.UpdaterServiceInstall.State singular - 0 18
enum vesk.protocol.updates.UpdaterServiceInstall.InstallMode values=3
value vesk.protocol.updates.UpdaterServiceInstall.InstallMode 0 NEVER 0
value vesk.protocol.updates.UpdaterServiceInstall.InstallMode 1 MANUALLY 1
value vesk.protocol.updates.UpdaterServiceInstall.InstallMode 2 ALWAYS 2
enum vesk.protocol.updates.UpdaterServiceInstall.State values=6
value vesk.protocol.updates.UpdaterServiceInstall.State 0 INVALID 0
value vesk.protocol.updates.UpdaterServiceInstall.State 1 NOT_INSTALLED 1
value vesk.protocol.updates.UpdaterServiceInstall.State 2 DOWNLOADING_DEPOT 2
value vesk.protocol.updates.UpdaterServiceInstall.State 3 DOWNLOADED_DEPOT 3
value vesk.protocol.updates.UpdaterServiceInstall.State 4 INSTALLING 4
value vesk.protocol.updates.UpdaterServiceInstall.State 5 INSTALLED 5
message vesk.protocol.updates.RestartRequest nested= enums=Reason oneofs= map_entry=0
field vesk.protocol.updates.RestartRequest 0 1 reason enum:vesk.protocol.updates.RestartRequest.Reason singular - 0 08
enum vesk.protocol.updates.RestartRequest.Reason values=2
value vesk.protocol.updates.RestartRequest.Reason 0 FEATURE_KEYS_AVAILABLE 0
value vesk.protocol.updates.RestartRequest.Reason 1 BACKUP_RESTORE 1
file vesk/common_protocol/message.proto syntax=proto3 package=vesk.protocol imports=google/protobuf/any.proto messages=Result,Message,Routes,RegistrationTokens enums=
message vesk.protocol.Result nested= enums=Code oneofs= map_entry=0
field vesk.protocol.Result 0 1 code enum:vesk.protocol.Result.Code singular - 0 08
field vesk.protocol.Result 1 2 what string singular - 0 12
enum vesk.protocol.Result.Code values=17
value vesk.protocol.Result.Code 0 INVALID 0
value vesk.protocol.Result.Code 1 INVALID_ARG -1
value vesk.protocol.Result.Code 2 INVALID_DEVICE -2
value vesk.protocol.Result.Code 3 NO_SUCH_PATH -3
value vesk.protocol.Result.Code 4 CANCELLED -4
value vesk.protocol.Result.Code 5 NOT_IMPLEMENTED -5
value vesk.protocol.Result.Code 6 INVALID_VERB -6
value vesk.protocol.Result.Code 7 NOT_READY -7
value vesk.protocol.Result.Code 8 FAULTED -8
value vesk.protocol.Result.Code 9 UNREACHABLE -9
value vesk.protocol.Result.Code 10 UNAUTHORIZED -10
value vesk.protocol.Result.Code 11 DUPLICATE_NAME -11
value vesk.protocol.Result.Code 12 NOT_FOUND -12
value vesk.protocol.Result.Code 13 EXCEPTION -13
value vesk.protocol.Result.Code 14 CONFLICT -14
value vesk.protocol.Result.Code 15 ZOQ_ERROR -15
value vesk.protocol.Result.Code 16 SUCCESS 1
message vesk.protocol.Message nested= enums=Verb oneofs= map_entry=0
field vesk.protocol.Message 0 1 msg_id string singular - 0 0a
field vesk.protocol.Message 1 2 verb enum:vesk.protocol.Message.Verb singular - 0 10
field vesk.protocol.Message 2 3 path string singular - 0 1a
field vesk.protocol.Message 3 4 origin string singular - 0 22
field vesk.protocol.Message 4 5 result message:vesk.protocol.Result singular - 0 2a
field vesk.protocol.Message 5 6 payload message:google.protobuf.Any singular - 0 32
enum vesk.protocol.Message.Verb values=8
value vesk.protocol.Message.Verb 0 INVALID 0
value vesk.protocol.Message.Verb 1 GET 1
value vesk.protocol.Message.Verb 2 SET 2
value vesk.protocol.Message.Verb 3 BROADCAST 3
value vesk.protocol.Message.Verb 4 REMOVE 4
value vesk.protocol.Message.Verb 5 SUBSCRIBE 5
value vesk.protocol.Message.Verb 6 UNSUBSCRIBE 6
value vesk.protocol.Message.Verb 7 OPTIONS 7
message vesk.protocol.Routes nested=Route enums= oneofs= map_entry=0
field vesk.protocol.Routes 0 1 route message:vesk.protocol.Routes.Route repeated - 0 0a
message vesk.protocol.Routes.Route nested= enums= oneofs= map_entry=0
field vesk.protocol.Routes.Route 0 1 verb enum:vesk.protocol.Message.Verb singular - 0 08
field vesk.protocol.Routes.Route 1 2 path string singular - 0 12
field vesk.protocol.Routes.Route 2 3 payload string singular - 0 1a
field vesk.protocol.Routes.Route 3 4 example_json string singular - 0 22
field vesk.protocol.Routes.Route 4 5 endpoint string singular - 0 2a
message vesk.protocol.RegistrationTokens nested= enums= oneofs= map_entry=0
field vesk.protocol.RegistrationTokens 0 1 tokens uint32 repeated - 1 0a
)manifest";
