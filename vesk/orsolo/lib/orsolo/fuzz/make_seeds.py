#!/usr/bin/env python3
"""Writes the seed corpora of the fuzz targets from the golden vectors of the
peer-format tests. Run it from anywhere; it replaces seeds/<target>/."""
import json
import pathlib
import shutil
import zlib

here = pathlib.Path(__file__).resolve().parent

def h(text):
    return bytes.fromhex(text.replace(" ", ""))

BIG, LITTLE = 0, 1

sizet_table = {
    "0": "01", "15": "1F", "16": "21", "127": "FF", "128": "02 02", "16383": "FE FF",
    "16384": "04 00 02", "2p21-1": "FC FF FF", "2p21": "08 00 00 02",
    "2p28-1": "F8 FF FF FF", "2p28": "10 00 00 00 02", "2p35": "20 00 00 00 00 02",
    "2p42": "40 00 00 00 00 00 02", "2p49-1": "C0 FF FF FF FF FF FF",
    "2p49": "80 00 00 00 00 00 00 02", "2p56-1": "80 FF FF FF FF FF FF FF",
    "2p56": "00 01 00 00 00 00 00 00 00", "longer-form-of-0": "02 00",
}

# Operation bytes of buffer_read_fuzz.
U8, U16, U32, U64, I32, I64, SIZET, STRING, SUBSET = range(9)

test_object_big = h("46 41 52 53 15") + b"TestObject" + h("00 03 09 CA FE F0 0D")
test_object_little = h("53 52 41 46 15") + b"TestObject" + h("03 00 09 0D F0 FE CA")
heartbeat = (h("46 41 52 53 1F") + b"HeartbeatPacket" + h("00 01 21 01 02 03 04 05 06 07 08")
             + h("FF FF FF FF FF FF FF FE"))

id_hex = "00112233445566778899aabbccddeeff0123456789abcdef8899aabbccddeeff"
key_hex = "000102030405060708090a0b0c0d0e0f"
key_binary = (h("46 41 52 53 19") + b"SymmetricKey" + h("00 01 67") + h(id_hex) + h("01 01 21")
              + h(key_hex))
key_json = json.dumps({"Id": id_hex, "Name": "n", "Description": "d", "Key": key_hex},
                      separators=(",", ":")).encode()

set_owner = (h("46 41 52 53 1D") + b"SetOwnerPacket" + h("00 01 15") + h("03") + b"a"
             + h("0D") + b"host-b" + h("01"))

seeds = {
    "buffer_read_fuzz": {
        **{f"sizet-{name}": bytes([BIG, SIZET]) + h(value) for name, value in sizet_table.items()},
        "sizet-2p56-little": bytes([LITTLE, SIZET]) + h("00 00 00 00 00 00 00 00 01"),
        "string-empty": bytes([BIG, STRING]) + h("01"),
        "string-abc": bytes([BIG, STRING]) + h("07 61 62 63"),
        "string-too-long": bytes([BIG, STRING]) + h("A2 0F 61 62 63"),
        "integers-big": bytes([BIG, U8, 0xAB, U16, 0x01, 0x02, I32, 0xFF, 0xFF, 0xFF, 0xFE, U32])
        + h("DE AD BE EF") + bytes([I64]) + h("FF FF FF FF FF FF FF FF") + bytes([U64])
        + h("01 02 03 04 05 06 07 08"),
        "integers-little": bytes([LITTLE, U16, 0x02, 0x01, U64]) + h("08 07 06 05 04 03 02 01"),
        "short-read": bytes([BIG, U16, 0x7F]),
        "subset": bytes([BIG, SUBSET, 0x03, 0x05, 0xAA, 0xBB]),
    },
    "serializable_header_fuzz": {
        "test-object-big": bytes([BIG]) + test_object_big,
        "test-object-little": bytes([LITTLE]) + test_object_little,
        "two-objects": bytes([BIG]) + test_object_big + test_object_big,
        "heartbeat": bytes([BIG]) + heartbeat,
        "symmetric-key": bytes([BIG]) + key_binary,
    },
    "inflate_fuzz": {
        "heartbeat": zlib.compress(heartbeat, 9),
        "text": zlib.compress(b"peer packet 1; peer packet 2; peer packet 3; " * 20, 9),
        "one-byte": zlib.compress(b"\x00", 9),
        "zeros": zlib.compress(bytes(3000), 9),
        "truncated": zlib.compress(heartbeat, 9)[:20],
    },
    "symmetric_key_fuzz": {
        "binary-big": bytes([0]) + key_binary,
        "binary-bad-size": bytes([0]) + key_binary[:20] + h(id_hex) + h("01 01 83"),
        "json": bytes([1]) + key_json,
        "json-empty-key": bytes([1]) + json.dumps({"Id": id_hex, "Key": ""}).encode(),
        "xml": bytes([2]) + b"\0".join([b"SymmetricKey", b"1", id_hex.encode(), b"n", b"d",
                                        key_hex.encode()]),
        "xml-no-version": bytes([2]) + b"SymmetricKey",
        "id-lower": bytes([3]) + id_hex.encode(),
        "id-upper": bytes([3]) + id_hex.upper().encode(),
    },
    "peer_packet_fuzz": {
        "heartbeat-binary": bytes([0]) + heartbeat,
        "set-owner-binary": bytes([1]) + set_owner,
        "heartbeat-json": bytes([2]) + b'{"lastReceivedPacketTime":-5,"currentTime":1700000000}',
        "set-owner-json": bytes([3]) + b'{"previousOwner":"a","currentOwner":"b","flag":1}',
        "heartbeat-xml": bytes([4]) + b"\0".join([b"Type", b"HeartbeatPacket",
                                                  b"lastReceivedPacketTime", b"42",
                                                  b"currentTime", b"-9223372036854775808"]),
        "set-owner-xml": bytes([5]) + b"\0".join([b"Type", b"SetOwnerPacket", b"currentOwner",
                                                  b"b", b"flag", b"255"]),
    },
}

for target, files in seeds.items():
    folder = here / "seeds" / target
    shutil.rmtree(folder, ignore_errors=True)
    folder.mkdir(parents=True)
    for name, data in files.items():
        (folder / name).write_bytes(data)
