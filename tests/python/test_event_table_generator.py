"""The event table generator: every event of the table that names a payload is registered, and a
payload record that no records table describes stops the build with the event's id and name."""
import importlib.util
import pathlib
import sys

import pytest

RECORDS_DIR = pathlib.Path(__file__).resolve().parents[2] / "lib" / "records"


def load_generator():
    sys.path.insert(0, str(RECORDS_DIR))
    try:
        module_location = importlib.util.spec_from_file_location("gen_events", RECORDS_DIR / "gen_events.py")
        module = importlib.util.module_from_spec(module_location)
        module_location.loader.exec_module(module)
        return module
    finally:
        sys.path.remove(str(RECORDS_DIR))


class Record:
    def __init__(self, header):
        self.header = header
        self.codec = True


def write_table(folder, text):
    (folder / "event_table.events").write_text(text, encoding="utf-8")
    return folder


TABLE = ("1      EN_BASE\n"
         "1504   EN_EXTERNAL_OUT_QUOTE    algo::Quote        plain\n"
         "1510   EN_EXTERNAL_OUT_ORDER_UPDATE  algo::OrderUpdate  plain\n")


def test_every_event_with_a_described_payload_is_registered(tmp_path):
    generator = load_generator()
    records = {"algo::Quote": Record("records/algo/Quote.h"),
               "algo::OrderUpdate": Record("records/algo/OrderUpdate.h")}
    outputs = generator.build_outputs(str(write_table(tmp_path, TABLE)), records)
    registration = outputs["events/RegisterAllEvents.cpp"]
    assert "factory.registerObject(1504, &RegisteredEventType<1504>::type::create);" in registration
    assert "factory.registerObject(1510, &RegisteredEventType<1510>::type::create);" in registration
    assert "PENDING" not in outputs["events/testing/EventCatalog.h"]


def test_a_payload_without_a_record_stops_the_generation_naming_the_event(tmp_path):
    generator = load_generator()
    records = {"algo::Quote": Record("records/algo/Quote.h")}
    with pytest.raises(generator.EventTableError) as raised:
        generator.build_outputs(str(write_table(tmp_path, TABLE)), records)
    message = str(raised.value)
    assert "1510" in message
    assert "EN_EXTERNAL_OUT_ORDER_UPDATE" in message
    assert "algo::OrderUpdate" in message
