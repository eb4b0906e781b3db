-- The database of downloaded videos that the app copies into its storage folder on the first run.
-- Every value is stored as text; a number that is not set is "NaN". Rows come back in insertion order.
CREATE TABLE videos (
    Title TEXT,
    Path TEXT,
    Thumb TEXT,
    Category TEXT,
    Segment TEXT,
    Tags TEXT,
    VID TEXT,
    Pub_date TEXT,
    Filesize TEXT,
    share_link TEXT,
    info_link TEXT
);
CREATE INDEX videos_vid ON videos (VID);
