-- The class's store on a school's server: lessons and layouts, question bases and the
-- explanation documents they name, results and cleared results, and the two roles that use them.
-- Applied once, in one transaction, by kvizor-server-setup, which records the version after it.

CREATE SCHEMA kvizor;
REVOKE ALL ON SCHEMA kvizor FROM PUBLIC;

CREATE TABLE kvizor.schema_version (
    version    integer PRIMARY KEY,
    applied_at timestamptz NOT NULL DEFAULT now()
);

-- Lesson codes and names are compared as the data folder compares them: upper-cased by CP1251's
-- letters (Latin and Cyrillic), whatever the server's locale is. Characters outside CP1251 stay.
CREATE FUNCTION kvizor.upper_cp1251(t text) RETURNS text
    LANGUAGE sql IMMUTABLE STRICT PARALLEL SAFE
    SET search_path = pg_catalog
AS $$
    SELECT translate(t,
        'abcdefghijklmnopqrstuvwxyzѓђљњќћџўіґёєјѕїабвгдежзийклмнопрстуфхцчшщъыьэюя',
        'ABCDEFGHIJKLMNOPQRSTUVWXYZЃЂЉЊЌЋЏЎІҐЁЄЈЅЇАБВГДЕЖЗИЙКЛМНОПРСТУФХЦЧШЩЪЫЬЭЮЯ')
$$;

CREATE TABLE kvizor.lessons (
    code          text PRIMARY KEY CHECK (code = kvizor.upper_cp1251(code)),
    faculty       text NOT NULL DEFAULT '',
    course        text NOT NULL DEFAULT '',
    grp           text NOT NULL DEFAULT '',
    discipline    text NOT NULL DEFAULT '',
    topic         text NOT NULL DEFAULT '',
    question_file text NOT NULL DEFAULT '',
    saved_at      timestamptz NOT NULL DEFAULT now(),
    saved_by      text NOT NULL DEFAULT current_user
);

-- The game's layout per screen size; a missing value takes the game's default.
CREATE TABLE kvizor.layouts (
    width          integer NOT NULL,
    height         integer NOT NULL,
    answer_font    integer,
    ladder_width   integer,
    ladder_left    integer,
    question_font  integer,
    question_top   integer,
    ladder_indent  integer,
    board_height   integer,
    PRIMARY KEY (width, height)
);

-- Hand-kept settings of the class, as the section "настройки" ("Ведущий": the host's picture).
CREATE TABLE kvizor.settings (
    name  text PRIMARY KEY,
    value text NOT NULL
);

-- A question base: the bytes of the question file, under the name a lesson gives it.
CREATE TABLE kvizor.bases (
    name        text PRIMARY KEY,
    bytes       bytea NOT NULL,
    uploaded_at timestamptz NOT NULL DEFAULT now(),
    uploaded_by text NOT NULL DEFAULT current_user
);

-- An explanation document under the name a question names it, first brought by `base`, and the
-- files it needs to show (a saved web page's pictures), by their path relative to the document.
CREATE TABLE kvizor.documents (
    name        text PRIMARY KEY,
    base        text NOT NULL,
    bytes       bytea NOT NULL,
    uploaded_at timestamptz NOT NULL DEFAULT now()
);
CREATE TABLE kvizor.document_files (
    document text NOT NULL REFERENCES kvizor.documents (name) ON DELETE CASCADE,
    path     text NOT NULL CHECK (path <> '' AND path NOT LIKE '/%' AND path NOT LIKE '%..%'),
    bytes    bytea NOT NULL,
    PRIMARY KEY (document, path)
);

-- One attempt per name and lesson: the key is the upper-cased name.
CREATE TABLE kvizor.results (
    id          bigserial PRIMARY KEY,
    lesson      text NOT NULL,
    key         text NOT NULL,
    name        text NOT NULL,
    count       integer NOT NULL CHECK (count BETWEEN 0 AND 15),
    grade       text NOT NULL,
    recorded_at timestamptz NOT NULL DEFAULT now(),
    seat        text NOT NULL DEFAULT '',
    UNIQUE (lesson, key)
);

-- Results a teacher cleared, kept with the time and the teacher: each clear is one batch that
-- can be brought back.
CREATE SEQUENCE kvizor.clear_batches;
CREATE TABLE kvizor.cleared_results (
    id          bigint PRIMARY KEY,
    lesson      text NOT NULL,
    key         text NOT NULL,
    name        text NOT NULL,
    count       integer NOT NULL,
    grade       text NOT NULL,
    recorded_at timestamptz NOT NULL,
    seat        text NOT NULL,
    batch       bigint NOT NULL,
    cleared_at  timestamptz NOT NULL,
    cleared_by  text NOT NULL
);
CREATE INDEX cleared_results_lesson ON kvizor.cleared_results (lesson, batch);

-- The grade a count of right answers earns.
CREATE FUNCTION kvizor.grade_of(count integer) RETURNS text
    LANGUAGE sql IMMUTABLE STRICT
    SET search_path = pg_catalog
AS $$
    SELECT CASE WHEN count = 15 THEN 'Отлично'
                WHEN count >= 10 THEN 'Хорошо'
                WHEN count >= 5 THEN 'Удовлетворительно'
                ELSE 'Неудовлетворительно' END
$$;

-- The one way a seat records a result. Returns 'stored', or 'already_played' when the name has a
-- result for the lesson (nothing is changed then); refuses an unknown lesson, a count outside
-- 0..15 and a grade that is not the one the count earns.
CREATE FUNCTION kvizor.record_result(p_lesson text, p_name text, p_count integer,
                                     p_grade text, p_seat text) RETURNS text
    LANGUAGE plpgsql SECURITY DEFINER
    SET search_path = pg_catalog, pg_temp
AS $$
DECLARE
    v_lesson text := kvizor.upper_cp1251(p_lesson);
    v_rows integer;
BEGIN
    IF p_lesson IS NULL OR p_name IS NULL OR p_count IS NULL OR p_grade IS NULL THEN
        RAISE EXCEPTION 'результат без занятия, имени, числа ответов или оценки'
            USING ERRCODE = 'check_violation';
    END IF;
    IF p_count < 0 OR p_count > 15 THEN
        RAISE EXCEPTION 'число ответов % вне 0..15', p_count USING ERRCODE = 'check_violation';
    END IF;
    IF p_grade IS DISTINCT FROM kvizor.grade_of(p_count) THEN
        RAISE EXCEPTION 'оценка "%" не та, что дают % ответов', p_grade, p_count
            USING ERRCODE = 'check_violation';
    END IF;
    IF NOT EXISTS (SELECT 1 FROM kvizor.lessons WHERE code = v_lesson) THEN
        RAISE EXCEPTION 'занятие "%" не зарегистрировано', v_lesson
            USING ERRCODE = 'foreign_key_violation';
    END IF;
    INSERT INTO kvizor.results (lesson, key, name, count, grade, seat)
        VALUES (v_lesson, kvizor.upper_cp1251(p_name), p_name, p_count, p_grade,
                coalesce(p_seat, ''))
        ON CONFLICT (lesson, key) DO NOTHING;
    GET DIAGNOSTICS v_rows = ROW_COUNT;
    RETURN CASE WHEN v_rows = 1 THEN 'stored' ELSE 'already_played' END;
END
$$;

-- Whether the name has a result for the lesson: all a seat may learn about results.
CREATE FUNCTION kvizor.has_played(p_lesson text, p_name text) RETURNS boolean
    LANGUAGE sql STABLE SECURITY DEFINER
    SET search_path = pg_catalog, pg_temp
AS $$
    SELECT EXISTS (SELECT 1 FROM kvizor.results
                   WHERE lesson = kvizor.upper_cp1251(p_lesson)
                     AND key = kvizor.upper_cp1251(p_name))
$$;

-- Moves the lesson's results to the cleared results as one batch; returns the batch, or NULL
-- when the lesson had none.
CREATE FUNCTION kvizor.clear_lesson(p_lesson text) RETURNS bigint
    LANGUAGE plpgsql SECURITY DEFINER
    SET search_path = pg_catalog, pg_temp
AS $$
DECLARE
    v_batch bigint := nextval('kvizor.clear_batches');
    v_rows integer;
BEGIN
    WITH moved AS (
        DELETE FROM kvizor.results WHERE lesson = kvizor.upper_cp1251(p_lesson) RETURNING *)
    INSERT INTO kvizor.cleared_results
        SELECT id, lesson, key, name, count, grade, recorded_at, seat, v_batch, now(), session_user
        FROM moved;
    GET DIAGNOSTICS v_rows = ROW_COUNT;
    RETURN CASE WHEN v_rows > 0 THEN v_batch END;
END
$$;

-- Brings the lesson's last cleared batch back. A name that has played again since keeps its new
-- result and its cleared one stays cleared. Returns how many results came back.
CREATE FUNCTION kvizor.bring_back(p_lesson text) RETURNS integer
    LANGUAGE plpgsql SECURITY DEFINER
    SET search_path = pg_catalog, pg_temp
AS $$
DECLARE
    v_lesson text := kvizor.upper_cp1251(p_lesson);
    v_batch bigint;
    v_rows integer;
BEGIN
    SELECT max(batch) INTO v_batch FROM kvizor.cleared_results WHERE lesson = v_lesson;
    IF v_batch IS NULL THEN
        RETURN 0;
    END IF;
    WITH back AS (
        INSERT INTO kvizor.results (id, lesson, key, name, count, grade, recorded_at, seat)
            SELECT id, lesson, key, name, count, grade, recorded_at, seat
            FROM kvizor.cleared_results WHERE lesson = v_lesson AND batch = v_batch
            ORDER BY id
            ON CONFLICT (lesson, key) DO NOTHING
            RETURNING id)
    DELETE FROM kvizor.cleared_results WHERE id IN (SELECT id FROM back);
    GET DIAGNOSTICS v_rows = ROW_COUNT;
    RETURN v_rows;
END
$$;

REVOKE ALL ON ALL FUNCTIONS IN SCHEMA kvizor FROM PUBLIC;
REVOKE ALL ON ALL TABLES IN SCHEMA kvizor FROM PUBLIC;

-- The seats' role: its password may sit where every student can read it, so it reads only what a
-- game shows and writes nothing but a result through kvizor.record_result.
DO $$
BEGIN
    IF NOT EXISTS (SELECT 1 FROM pg_roles WHERE rolname = 'kvizor_seat') THEN
        CREATE ROLE kvizor_seat LOGIN NOINHERIT;
    END IF;
    -- The teachers' group: each teacher logs in with a login of their own that is a member.
    IF NOT EXISTS (SELECT 1 FROM pg_roles WHERE rolname = 'kvizor_teacher') THEN
        CREATE ROLE kvizor_teacher NOLOGIN;
    END IF;
END
$$;

GRANT USAGE ON SCHEMA kvizor TO kvizor_seat, kvizor_teacher;
GRANT SELECT ON kvizor.schema_version, kvizor.lessons, kvizor.layouts, kvizor.settings,
    kvizor.bases, kvizor.documents, kvizor.document_files TO kvizor_seat, kvizor_teacher;
GRANT EXECUTE ON FUNCTION kvizor.upper_cp1251(text), kvizor.grade_of(integer),
    kvizor.record_result(text, text, integer, text, text), kvizor.has_played(text, text)
    TO kvizor_seat, kvizor_teacher;

GRANT INSERT, UPDATE ON kvizor.lessons, kvizor.bases, kvizor.documents TO kvizor_teacher;
GRANT INSERT, UPDATE ON kvizor.document_files TO kvizor_teacher;
GRANT SELECT ON kvizor.results, kvizor.cleared_results TO kvizor_teacher;
GRANT EXECUTE ON FUNCTION kvizor.clear_lesson(text), kvizor.bring_back(text) TO kvizor_teacher;
