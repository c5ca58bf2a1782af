CREATE TABLE Schedules (
  ScheduleID INTEGER PRIMARY KEY AUTOINCREMENT,
  Target_Display VARCHAR(255),
  Playfile_Name VARCHAR(255),
  PlayOrderFile_Name VARCHAR(50),
  Schedule_Comment VARCHAR(255),
  Start_Date DATETIME,
  Stop_Date DATETIME,
  Start_Time DATETIME,
  Stop_Time DATETIME,
  Pattern_Type INTEGER DEFAULT 0,
  Pattern_Data INTEGER DEFAULT 0,
  Status_code INTEGER DEFAULT 0,
  Creator VARCHAR(50),
  Priority_Level INTEGER,
  Schedule_Notes VARCHAR(255),
  Strobe VARCHAR(1)
);
CREATE INDEX Schedules_Target_Display ON Schedules (Target_Display COLLATE NOCASE);
