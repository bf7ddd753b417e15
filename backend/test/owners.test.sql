-- Each coach reaches only their own playlists and tracks; the anonymous key reaches nothing.
begin;
create extension if not exists pgtap;
\ir seed-two-coaches.sql
select plan(20);

set local role authenticated;
set local request.jwt.claims to :'claims_b';

select results_eq('select id from public.playlists', array[:list_b::uuid], 'B sees only B''s playlist');
select results_eq('select id from public.tracks', array[:track_b::uuid], 'B sees only B''s track');
select is_empty(format('update public.playlists set name = %L where id = %L returning id', 'Taken', :list_a),
  'B cannot rename A''s playlist');
select is_empty(format('update public.tracks set title = %L where id = %L returning id', 'Taken', :track_a),
  'B cannot retitle A''s track');
select is_empty(format('delete from public.tracks where id = %L returning id', :track_a),
  'B cannot delete A''s track');
select is_empty(format('delete from public.playlists where id = %L returning id', :list_a),
  'B cannot delete A''s playlist');
select throws_ok(
  format('insert into public.playlists (id, user_id, name) values (gen_random_uuid(), %L, %L)', :coach_a, 'Planted'),
  '42501', null, 'B cannot add a playlist owned by A');
select throws_ok(
  format('update public.playlists set user_id = %L where id = %L', :coach_a, :list_b),
  '42501', null, 'B cannot hand a playlist over to A');
select throws_ok(
  format('insert into public.tracks (id, playlist_id, title, duration, storage_path) values (gen_random_uuid(), %L, %L, 1, %L)',
    :list_a, 'Planted', :coach_b || '/x'),
  '42501', null, 'B cannot add a track to A''s playlist');
select lives_ok(
  format('insert into public.playlists (id, name) values (gen_random_uuid(), %L)', 'Beam B'),
  'B adds a playlist of their own, owned by default');
select throws_ok(
  format('insert into public.playlists (id, name, track_order) values (gen_random_uuid(), %L, %L)',
    name, track_order),
  '23514', null, 'a playlist with ' || label || ' is refused')
from (values
  ('an empty name', '', '[]'),
  ('a name of 201 characters', repeat('n', 201), '[]'),
  ('a track order that is no list', 'Beam', '"a,b"'),
  ('a track order that is an object', 'Beam', '{"a": 1}')
) as cases (label, name, track_order);
select lives_ok(
  format('insert into public.playlists (id, name) values (gen_random_uuid(), %L), (gen_random_uuid(), %L)',
    'n', repeat('n', 200)),
  'names of 1 and of 200 characters are taken');

set local role anon;
set local request.jwt.claims to '{"role": "anon"}';
select throws_ok('select count(*) from public.playlists', '42501', null, 'anon cannot read playlists');
select throws_ok('select count(*) from public.tracks', '42501', null, 'anon cannot read tracks');
select throws_ok(
  format('insert into public.playlists (id, user_id, name) values (gen_random_uuid(), %L, %L)', :coach_a, 'Anon'),
  '42501', null, 'anon cannot add a playlist');

reset role;
select results_eq(
  format('select name, track_order from public.playlists where id = %L', :list_a),
  format('values (%L, %L::jsonb)', 'Floor A', jsonb_build_array(:track_a)),
  'A''s playlist is as A left it');
select results_eq(
  format('select title from public.tracks where playlist_id = %L', :list_a),
  array['Tumble A'], 'A''s track is as A left it');

select * from finish();
rollback;
