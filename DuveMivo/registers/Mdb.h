#pragma once

// The exact-match databases. An image is a command that carries one entry, marked as its class's by constant tags.

#include "DuveMivo/registers/DataSheet.h"

namespace Hardware {

// Placements read {chips, offset, width}.
// clang-format off

/// An ESEM entry from a system port and an in-LIF to an interface number with its format.
class EsemSnmpSrcDb : public MetaInfo::Table<EsemSnmpSrcDb> {
  DATA_SHEET(EsemSnmpSrcDb, .chips = jericho2 | c860, .words = 6, .entries = 1024, .route = mdb,
    .address = {{c690, 0x75000}, {c800 | c85x | c480, 0x63000}, {c860, 0x14000}});
  FIELDS(
    FIELD(command,             COMMAND,               {jericho2 | c860, 0, 9})
    FIELD(key,                 KEY,                   {jericho2 | c860, 9, 32})
    FIELD(systemPort,          SYSTEM_PORT,           {jericho2, 9, 16})
    FIELD(systemPortAggregate, SYSTEM_PORT_AGGREGATE, {c860, 9, 16})
    FIELD(globInLif,           GLOB_IN_LIF,           {jericho2 | c860, 25, 16})
    FIELD(entry,               ENTRY,                 {c690 | c800 | c85x, 9, 137}, {c480 | c860, 9, 136})
    FIELD(payload,             PAYLOAD,               {c690 | c800, 105, 40}, {c85x, 104, 41}, {c480, 104, 40},
                                                      {c860, 103, 41})
    FIELD(rawData,             RAW_DATA,              {c860, 103, 34})
    FIELD(sflowInputInterface, SFLOW_INPUT_INTERFACE, {c690 | c800, 105, 32}, {c85x | c480, 104, 32})
    FIELD(sflowInputFormat,    SFLOW_INPUT_FORMAT,    {c690 | c800, 137, 2}, {c85x | c480, 136, 2})
    FIELD(padding,             PADDING,               {c690 | c800, 139, 6}, {c85x, 138, 7}, {c480, 138, 6})
    FIELD(wayIndex,            WAY_INDEX,             {c690 | c800 | c85x, 146, 4}, {c480 | c860, 145, 4})
    FIELD(prefixNum,           PREFIX_NUM,            {c690 | c800 | c85x, 150, 2}, {c480 | c860, 149, 2})
    FIELD(address,             ADDRESS,               {c690 | c800 | c85x, 152, 17}, {c480 | c860, 151, 16})
    FIELD(hits,                HITS,                  {c690 | c800 | c85x, 178, 4}, {c480 | c860, 176, 4})
    FIELD(found,               FOUND,                 {c690 | c800 | c85x, 182, 1}, {c480 | c860, 180, 1})
    CONST_FIELD(entryType,     ENTRY_TYPE,            {c690 | c800 | c85x, 169, 3, Holds{0}},
                                                      {c480 | c860, 167, 3, Holds{0}})
    CONST_FIELD(appId,         APP_ID,                {c690 | c800 | c85x, 172, 6, Holds{0}},
                                                      {c480, 170, 6, Holds{0}}, {c860, 170, 6, Holds{9}})
    CONST_FIELD(vmv,           VMV,                   {c690 | c800 | c85x, 145, 1, Holds{1}},
                                                      {c480 | c860, 144, 1, Holds{1}})
    CONST_FIELD(resultType,    RESULT_TYPE,           {c860, 137, 7, Holds{49}})
    CONST_FIELD(tid,           TID,                   {c690 | c800 | c85x, 172, 6}, {c480 | c860, 170, 6}));
  RECOGNISER(EsemSnmpSrcDb);
};

/// An ESEM entry from a destination to an interface number with its format.
class EsemSnmpDestDb : public MetaInfo::Table<EsemSnmpDestDb> {
  DATA_SHEET(EsemSnmpDestDb, .chips = jericho2 | c860, .words = 6, .entries = 1024, .route = mdb,
    .address = {{c690, 0x75000}, {c800 | c85x | c480, 0x63000}, {c860, 0x14000}});
  FIELDS(
    FIELD(command,              COMMAND,                {jericho2 | c860, 0, 9})
    FIELD(key,                  KEY,                    {jericho2, 9, 21}, {c860, 9, 24})
    FIELD(destination,          DESTINATION,            {jericho2, 9, 21}, {c860, 9, 16})
    FIELD(zeroPadding,          ZERO_PADDING,           {c860, 25, 8})
    FIELD(entry,                ENTRY,                  {c690 | c800 | c85x, 9, 137}, {c480 | c860, 9, 136})
    FIELD(payload,              PAYLOAD,                {c690 | c800, 44, 40}, {c85x, 43, 41}, {c480, 43, 40},
                                                        {c860, 42, 41})
    FIELD(rawData,              RAW_DATA,               {c860, 42, 34})
    FIELD(sflowOutputInterface, SFLOW_OUTPUT_INTERFACE, {c690 | c800, 44, 32}, {c85x | c480, 43, 32})
    FIELD(sflowOutputFormat,    SFLOW_OUTPUT_FORMAT,    {c690 | c800, 76, 2}, {c85x | c480, 75, 2})
    FIELD(padding,              PADDING,                {c690 | c800, 78, 6}, {c85x, 77, 7}, {c480, 77, 6})
    FIELD(wayIndex,             WAY_INDEX,              {c690 | c800 | c85x, 146, 4}, {c480 | c860, 145, 4})
    FIELD(prefixNum,            PREFIX_NUM,             {c690 | c800 | c85x, 150, 2}, {c480 | c860, 149, 2})
    FIELD(address,              ADDRESS,                {c690 | c800 | c85x, 152, 17}, {c480 | c860, 151, 16})
    FIELD(hits,                 HITS,                   {c690 | c800 | c85x, 178, 4}, {c480 | c860, 176, 4})
    FIELD(found,                FOUND,                  {c690 | c800 | c85x, 182, 1}, {c480 | c860, 180, 1})
    CONST_FIELD(entryType,      ENTRY_TYPE,             {c690 | c800 | c85x, 169, 3, Holds{1}},
                                                        {c480 | c860, 167, 3, Holds{1}})
    CONST_FIELD(appId,          APP_ID,                 {c690 | c800 | c85x, 172, 6, Holds{1}},
                                                        {c480, 170, 6, Holds{1}}, {c860, 170, 6, Holds{8}})
    CONST_FIELD(vmv,            VMV,                    {c690 | c800 | c85x, 84, 2, Holds{1}},
                                                        {c480 | c860, 83, 2, Holds{1}})
    CONST_FIELD(resultType,     RESULT_TYPE,            {c860, 76, 7, Holds{49}})
    CONST_FIELD(tid,            TID,                    {c690 | c800 | c85x, 172, 6}, {c480 | c860, 170, 6}));
  RECOGNISER(EsemSnmpDestDb);
};

/// The OAM counter of an egress LIF. On Jericho2 the variant chooses between two physical databases.
class EgressOamLifDb : public MetaInfo::Table<EgressOamLifDb> {
  DATA_SHEET(EgressOamLifDb, .chips = allChips, .words = 6, .entries = 1024, .route = mdb,
    .address = {{c690, 0x63000}, {c800 | c85x | c480, 0x53000}, {jericho3, 0x9000}},
    .variant1 = {mdb, {{c690, 0x69000}, {c800 | c85x | c480, 0x58000}}});
  FIELDS(
    FIELD(command,          COMMAND,           {allChips, 0, 9})
    FIELD(key,              KEY,               {allChips, 9, 24})
    FIELD(oamKeyBase,       OAM_KEY_BASE,      {allChips, 9, 20})
    FIELD(oamKeyPrefix,     OAM_KEY_PREFIX,    {allChips, 29, 3})
    FIELD(zeroPadding,      ZERO_PADDING,      {allChips, 32, 1})
    FIELD(entry,            ENTRY,             {c690 | c800 | c85x, 9, 137}, {c480 | jericho3, 9, 136})
    FIELD(payload,          PAYLOAD,           {c690 | c800 | c85x, 42, 42}, {c480 | c890, 41, 42},
                                               {c860 | c870, 55, 28})
    FIELD(counterInterface, COUNTER_INTERFACE, {c690 | c800 | c85x, 42, 2}, {c480 | c890, 41, 2},
                                               {c860 | c870, 55, 2})
    FIELD(oamCounterBase,   OAM_COUNTER_BASE,  {c690 | c800 | c85x, 44, 20}, {c480 | c890, 43, 20},
                                               {c860 | c870, 57, 20})
    FIELD(mpProfile,        MP_PROFILE,        {c690 | c800 | c85x, 64, 4}, {c480 | c890, 63, 4},
                                               {c860 | c870, 77, 4})
    FIELD(mdlMpType,        MDL_MP_TYPE,       {c690 | c800 | c85x, 68, 2}, {c480 | c890, 67, 2},
                                               {c860 | c870, 81, 2})
    FIELD(mdlMpType001,     MDL_MP_TYPE_001,   {c690 | c800 | c85x, 70, 2}, {c480, 69, 2})
    FIELD(mdlMpType002,     MDL_MP_TYPE_002,   {c690 | c800 | c85x, 72, 2}, {c480, 71, 2})
    FIELD(mdlMpType003,     MDL_MP_TYPE_003,   {c690 | c800 | c85x, 74, 2}, {c480, 73, 2})
    FIELD(mdlMpType004,     MDL_MP_TYPE_004,   {c690 | c800 | c85x, 76, 2}, {c480, 75, 2})
    FIELD(mdlMpType005,     MDL_MP_TYPE_005,   {c690 | c800 | c85x, 78, 2}, {c480, 77, 2})
    FIELD(mdlMpType006,     MDL_MP_TYPE_006,   {c690 | c800 | c85x, 80, 2}, {c480, 79, 2})
    FIELD(mdlMpType007,     MDL_MP_TYPE_007,   {c690 | c800 | c85x, 82, 2}, {c480, 81, 2})
    FIELD(mdlMpType1,       MDL_MP_TYPE_1,     {c890, 69, 2})
    FIELD(mdlMpType2,       MDL_MP_TYPE_2,     {c890, 71, 2})
    FIELD(mdlMpType3,       MDL_MP_TYPE_3,     {c890, 73, 2})
    FIELD(mdlMpType4,       MDL_MP_TYPE_4,     {c890, 75, 2})
    FIELD(mdlMpType5,       MDL_MP_TYPE_5,     {c890, 77, 2})
    FIELD(mdlMpType6,       MDL_MP_TYPE_6,     {c890, 79, 2})
    FIELD(mdlMpType7,       MDL_MP_TYPE_7,     {c890, 81, 2})
    FIELD(wayIndex,         WAY_INDEX,         {c690 | c800 | c85x, 146, 4}, {c480 | jericho3, 145, 4})
    FIELD(prefixNum,        PREFIX_NUM,        {c690 | c800 | c85x, 150, 2}, {c480 | jericho3, 149, 2})
    FIELD(address,          ADDRESS,           {c690 | c800 | c85x, 152, 17}, {c480 | jericho3, 151, 16})
    FIELD(hits,             HITS,              {c690 | c800 | c85x, 178, 4}, {c480 | jericho3, 176, 4})
    FIELD(found,            FOUND,             {c690 | c800 | c85x, 182, 1}, {c480 | jericho3, 180, 1})
    CONST_FIELD(entryType,  ENTRY_TYPE,        {c690 | c800 | c85x, 169, 3, Holds{1}},
                                               {c480 | jericho3, 167, 3, Holds{1}})
    CONST_FIELD(appId,      APP_ID,            {c690 | c800 | c85x, 172, 3, Holds{1}}, {c480, 170, 3, Holds{1}},
                                               {jericho3, 170, 3, Holds{3}})
    CONST_FIELD(vmv,        VMV,               {c690 | c800 | c85x, 84, 2, Holds{2}},
                                               {c480 | jericho3, 83, 2, Holds{2}})
    CONST_FIELD(tid,        TID,               {c690 | c800 | c85x, 172, 6}, {c480 | jericho3, 170, 6}));
  RECOGNISER(EgressOamLifDb);
};

// clang-format on

}  // namespace Hardware
