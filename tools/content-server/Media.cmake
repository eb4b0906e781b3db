# Pictures and videos of the sample catalogue, made once at build time from ffmpeg's generated sources.
# The server finds them in content-server-media/ beside its executable. The names here are the ones
# CatalogueGenerator.cpp hands out; tst_ContentServer fetches every one of them.
find_program(FFMPEG_EXECUTABLE ffmpeg REQUIRED)

set(ZUV_MEDIA_DIR ${CMAKE_RUNTIME_OUTPUT_DIRECTORY}/content-server-media)
set(ZUV_MEDIA_FILES)
set(ZUV_FFMPEG ${FFMPEG_EXECUTABLE} -hide_banner -loglevel error -nostdin -y)
set(ZUV_BITEXACT -fflags +bitexact -flags:v +bitexact -map_metadata -1)

# One still picture, from a lavfi source description; JPEG or PNG by the name's extension.
function(zuv_media_picture name source)
    set(out ${ZUV_MEDIA_DIR}/uploads/${name})
    get_filename_component(dir ${out} DIRECTORY)
    if(name MATCHES "\\.png$")
        set(format rgba)
        set(quality)
    else()
        set(format yuvj444p)
        set(quality -q:v 4)
    endif()
    add_custom_command(OUTPUT ${out}
        COMMAND ${CMAKE_COMMAND} -E make_directory ${dir}
        COMMAND ${ZUV_FFMPEG} -f lavfi -i "${source},format=${format}" -frames:v 1 ${quality}
                ${ZUV_BITEXACT} ${out}
        COMMENT "Making sample picture ${name}"
        VERBATIM)
    set(ZUV_MEDIA_FILES ${ZUV_MEDIA_FILES} ${out} PARENT_SCOPE)
endfunction()

# One video in its three qualities: name.mp4 (640x360), name_low.mp4 (320x180), name_high.mp4 (1280x720).
function(zuv_media_video name seconds hue tone)
    foreach(quality "low;320x180" ";640x360" "high;1280x720")
        list(GET quality 0 suffix)
        list(GET quality 1 size)
        if(suffix)
            set(out ${ZUV_MEDIA_DIR}/video/${name}_${suffix}.mp4)
        else()
            set(out ${ZUV_MEDIA_DIR}/video/${name}.mp4)
        endif()
        add_custom_command(OUTPUT ${out}
            COMMAND ${CMAKE_COMMAND} -E make_directory ${ZUV_MEDIA_DIR}/video
            COMMAND ${ZUV_FFMPEG}
                    -f lavfi -i "testsrc2=s=${size}:r=25:d=${seconds},format=rgb24,hue=h=${hue}"
                    -f lavfi -i "sine=f=${tone}:d=${seconds}:sample_rate=44100"
                    -c:v libx264 -preset veryfast -crf 28 -g 25 -pix_fmt yuv420p -threads 2
                    -c:a aac -b:a 64k -movflags +faststart ${ZUV_BITEXACT} -flags:a +bitexact ${out}
            COMMENT "Making sample video ${name} ${size}"
            VERBATIM)
        list(APPEND ZUV_MEDIA_FILES ${out})
    endforeach()
    set(ZUV_MEDIA_FILES ${ZUV_MEDIA_FILES} PARENT_SCOPE)
endfunction()

# Segment pictures: square, one wide, one with transparency.
zuv_media_picture(2024/04/segment-01.jpg "testsrc2=s=400x400")
zuv_media_picture(2024/04/segment-02.jpg "smptehdbars=s=400x400")
zuv_media_picture(2024/04/segment-03.jpg "rgbtestsrc=s=400x400")
zuv_media_picture(2024/04/segment-04.jpg "mandelbrot=s=400x400")
zuv_media_picture(2024/04/segment-05.jpg "testsrc=s=600x400")
zuv_media_picture(2024/04/segment-06.jpg "gradients=s=400x400:c0=0x1f7a8c:c1=0xf4a259:x0=0:y0=0:x1=399:y1=399")
zuv_media_picture(2024/04/segment-07.jpg "testsrc2=s=400x400,format=rgb24,hue=h=200")
zuv_media_picture(2024/04/segment-08.png
    "testsrc2=s=400x400,format=rgba,geq=r='r(X,Y)':g='g(X,Y)':b='b(X,Y)':a='if(lt(hypot(X-W/2,Y-H/2),W/3),255,0)'")

# Thumbnails: wider than 360 px, narrower, tall, transparent PNG, large.
foreach(n 1 2 3 4 5 6)
    math(EXPR hue "${n} * 55")
    zuv_media_picture(2024/05/thumb-wide-0${n}.jpg "testsrc2=s=1000x563,format=rgb24,hue=h=${hue}")
endforeach()
zuv_media_picture(2024/05/thumb-small-01.jpg "smptehdbars=s=300x169")
zuv_media_picture(2024/05/thumb-small-02.jpg "rgbtestsrc=s=300x169")
zuv_media_picture(2024/05/thumb-small-03.jpg "testsrc=s=300x169")
zuv_media_picture(2024/05/thumb-small-04.jpg "gradients=s=300x169:c0=0x6a1bf2:c1=0x9fc7c2:x0=0:y0=168:x1=299:y1=0")
zuv_media_picture(2024/06/thumb-tall-01.jpg "testsrc2=s=200x600,format=rgb24,hue=h=120")
zuv_media_picture(2024/06/thumb-tall-02.jpg "gradients=s=200x600:c0=0x2b59c3:c1=0xf25f5c:x0=0:y0=0:x1=199:y1=599")
zuv_media_picture(2024/06/thumb-clear-01.png
    "testsrc2=s=640x360,format=rgba,geq=r='r(X,Y)':g='g(X,Y)':b='b(X,Y)':a='255*X/W'")
zuv_media_picture(2024/06/thumb-clear-02.png
    "smptehdbars=s=640x360,format=rgba,geq=r='r(X,Y)':g='g(X,Y)':b='b(X,Y)':a='if(lt(Y,H/2),255,96)'")
zuv_media_picture(2024/06/thumb-hd-01.jpg "testsrc2=s=1280x720,format=rgb24,hue=h=300")
zuv_media_picture(2024/06/thumb-hd-02.jpg "mandelbrot=s=1280x720")

zuv_media_video(clip1 4 0 440)
zuv_media_video(clip2 3 70 523)
zuv_media_video(clip3 5 140 660)
zuv_media_video(clip4 6 210 330)
zuv_media_video(clip5 4 280 880)

add_custom_target(zuv_content_media ALL DEPENDS ${ZUV_MEDIA_FILES})
